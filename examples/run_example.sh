#!/usr/bin/env bash
# Runs one example host on the samples and checks what it wrote against samples/hello.txt.
#
# Usage: run_example.sh memory|file|xz|folder PROGRAM SAMPLES_DIR
set -euo pipefail
example=$1
program=$2
samples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected=$samples/hello.txt

check() {
  cmp "$expected" "$1" || { echo "FAIL: $example: $1 differs from $expected" >&2; exit 1; }
}

case $example in
  memory)
    "$program" xz "$samples/hello.txt.xz" "$work/from-xz.txt"
    check "$work/from-xz.txt"
    "$program" gzip "$samples/hello.txt.gz" >"$work/from-gz.txt"
    check "$work/from-gz.txt"
    # Not an archive: the library's message on standard output, the run fails.
    if "$program" xz "$expected" >"$work/refused.out" 2>/dev/null; then
      echo "FAIL: memory: a text file was taken as an xz archive" >&2; exit 1
    fi
    grep -q "Error: Can not open file as archive" "$work/refused.out"
    ;;
  file)
    # A relative output path, resolved against the working directory at the call; its folder is
    # made by the library.
    (cd "$work" && "$program" gzip "$samples/hello.txt.gz" out/sub/hello.txt)
    check "$work/out/sub/hello.txt"
    # A zip's items land under the output file's folder at their own paths.
    "$program" zip "$samples/hello.zip" "$work/zip/unused.bin" >/dev/null
    check "$work/zip/hello.txt"
    [[ -f $work/zip/docs/notes.txt && ! -e $work/zip/unused.bin ]]
    ;;
  xz)
    "$program" "$samples/hello.txt.xz" "$work/hello.txt"
    check "$work/hello.txt"
    if "$program" "$work/missing.xz" "$work/none.txt" >/dev/null 2>&1; then
      echo "FAIL: xz: a missing archive gave success" >&2; exit 1
    fi
    ;;
  folder)
    "$program" "$samples/hello.zip" "$work/new/parents/hello" >/dev/null
    check "$work/new/parents/hello/hello.txt"
    [[ -f $work/new/parents/hello/docs/notes.txt ]]
    ;;
  *)
    echo "unknown example $example" >&2; exit 2
    ;;
esac
echo "$example example: ok"
