#!/usr/bin/env bash
# The Windows package: installs the Windows build tree into a temporary prefix, builds the
# consumer against it with find_package (the same mingw-w64 toolchain), and runs it and the
# installed orv7z.exe under Wine on archives made here. The consumer finds Orv7ZipIntf.dll
# through PATH, as a host that does not ship the DLL beside itself does; the library then finds
# 7z.dll beside itself.
#
# Usage: install_test_windows.sh BUILD_DIR TOOLCHAIN_FILE EMULATOR
set -euo pipefail
build_dir=$1
toolchain=$2
wine=$3
here=$(cd "$(dirname "$0")" && pwd)
cmake=${CMAKE_COMMAND:-cmake}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

# The DLLs and the tool together in bin/, the import libraries (GNU's and Microsoft's) and the
# CMake package in lib/; nothing of the tests, benchmarks, fuzzers or examples.
for file in bin/Orv7ZipIntf.dll bin/QuorBase.dll bin/7z.dll bin/orv7z.exe \
  include/Orv7ZipIntf.h lib/Orv7ZipIntf.dll.a lib/Orv7ZipIntf.lib \
  lib/cmake/Orv7ZipIntf/Orv7ZipIntfConfig.cmake; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
unexpected=$(find "$prefix" -type f | grep -Ev \
  '/(Orv7ZipIntf\.dll|QuorBase\.dll|7z\.dll|orv7z\.exe|Orv7ZipIntf\.h|Orv7ZipIntf\.dll\.a|Orv7ZipIntf\.lib|QuorBase\.dll\.a|Orv7ZipIntf[A-Za-z-]*\.cmake)$' || true)
[[ -z $unexpected ]] || fail "installed files that do not belong to the package: $unexpected"

# The toolchain confines package searches to its own roots, so the package is named by its folder.
"$cmake" -S "$here/consumer" -B "$work/consumer" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DOrv7ZipIntf_DIR="$prefix/lib/cmake/Orv7ZipIntf" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "configure"; }
"$cmake" --build "$work/consumer" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "build with find_package"; }
[[ -f $work/consumer/consumer.exe ]] || fail "no consumer.exe"

head -c 100000 /dev/urandom | base64 >"$work/data.txt"
xz -k -c "$work/data.txt" >"$work/data.txt.xz"
gzip -k -c "$work/data.txt" >"$work/data.txt.gz"

# Windows names of the work files, and the installed bin/ as the consumer's PATH.
win() { winepath -w "$1" 2>/dev/null; }
export WINEPATH
WINEPATH=$(win "$prefix/bin")

consumer() {
  "$wine" "$work/consumer/consumer.exe" "$(win "$work/data.txt.xz")" "$(win "$work/data.txt.gz")" \
    "$(win "$work/data.txt")" "$(win "$work/$1/data.txt")"
}
consumer out >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log" >&2; fail "consumer"; }
cmp "$work/data.txt" "$work/out/data.txt" || fail "the consumer's file run wrote other bytes"
echo "find_package consumer: ok"

"$wine" "$prefix/bin/orv7z.exe" memory xz "$(win "$work/data.txt.xz")" \
  "$(win "$work/tool-out.txt")" || fail "installed orv7z.exe"
cmp "$work/data.txt" "$work/tool-out.txt" || fail "installed orv7z.exe wrote other bytes"
echo "orv7z.exe: ok"

# The module the consumer loaded is the installed one: without it the run fails.
mv "$prefix/bin/7z.dll" "$work/7z.dll.away"
if consumer out-none >"$work/none.log" 2>&1; then
  fail "the consumer succeeded without the installed 7z.dll"
fi
grep -q "Can not load 7-zip library" "$work/none.log" ||
  { cat "$work/none.log" >&2; fail "no load failure reported without 7z.dll"; }
echo "without 7z.dll: the run fails, as it must"
