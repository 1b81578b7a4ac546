#!/usr/bin/env bash
# The parallel-engine gallery: valid files of the kinds that real tools write (BGZF, many
# members, disk images, long fixed-Huffman blocks, far matches, stored blocks with set padding
# bits, one block expanding 1 MiB to 1 GiB, multi-block xz, a zip of many small files with one
# damaged entry; make_gallery.py says how each is made), each timed in one hyperfine call:
# orv7z on every core, on 4 and 2 cores and on one (taskset), beside igzip -dc, pigz -dc,
# gzip -dc and libdeflate-gunzip -c (gzip inputs), xz -dc and xz -dc -T0 (xz), unzip and
# bsdtar (zip). Every output goes to /dev/null while timed; each is first checked with cmp
# against gzip -dc / xz -dc (zip: the tree against its sources, less the damaged entry). Peak
# memory (maximum resident set, /usr/bin/time -v) is measured once per command.
#
#   bench/gallery/run.sh ORV7Z WORK [RUNS]
#
# WORK keeps the generated inputs between runs (about 700 MB). Writes WORK/results/*.json
# (hyperfine) and WORK/results/memory.txt, and prints a table of both. A full run takes about
# 10 minutes on 15 cores.
set -euo pipefail
orv7z=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
echo "== nproc $(nproc); $(uptime)"
python3 "$here/make_gallery.py" "$work"
results="$work/results"
out="$work/out"
mkdir -p "$results"
: > "$results/memory.txt"

cores=$(nproc)
settings=("all" "4" "2" "1")
# The taskset prefix of a setting: nothing for all cores, else the first N cores.
pin() { if [ "$1" = all ]; then echo ""; else echo "taskset -c 0-$(($1 - 1))"; fi; }

# name command... : times the commands in one hyperfine call and measures each one's peak memory.
timed() {
  local input=$1
  shift
  local args=()
  while [ $# -gt 0 ]; do
    args+=(-n "$1" "$2")
    local rss
    /usr/bin/time -o "$results/rss" -f '%M' bash -c "$2" > /dev/null 2>&1 || true
    rss=$(tail -n 1 "$results/rss")
    printf '%-18s %-28s %8s KiB\n' "$input" "$1" "$rss" >> "$results/memory.txt"
    shift 2
  done
  echo "== $input; $(uptime)"
  hyperfine --style basic --warmup 1 --runs "$runs" --ignore-failure \
    --export-json "$results/$input.json" "${args[@]}"
}

orv_commands() {  # mode input
  local mode=$1 input=$2
  for setting in "${settings[@]}"; do
    [ "$setting" != all ] && [ "$setting" -ge "$cores" ] && continue
    local name="orv7z"
    [ "$setting" != all ] && name="orv7z $setting core$([ "$setting" = 1 ] || echo s)"
    echo "$name"
    echo "$(pin "$setting") '$orv7z' -q $mode '$input' - > /dev/null"
  done
}

echo "== checking the outputs"
for input in "$work"/*.gz; do
  cmp <("$orv7z" -q file gzip "$input" -) <(gzip -dc "$input")
done
cmp <("$orv7z" -q xz "$work/blocks.xz" -) <(xz -dc "$work/blocks.xz")
rm -rf "$out" && mkdir -p "$out"
"$orv7z" -q folder "$work/small-files.zip" "$out" > /dev/null 2>&1 || true
damaged=$(cat "$work/damaged.txt")
diff -r -x "$(basename "$damaged")" "$work/small-files" "$out"
echo "   every output matches"

for input in "$work"/*.gz; do
  name=$(basename "$input" .gz)
  mapfile -t orv < <(orv_commands "file gzip" "$input")
  peers=(igzip "igzip -dc '$input' > /dev/null"
         pigz "pigz -dc '$input' > /dev/null"
         gzip "gzip -dc '$input' > /dev/null")
  if command -v libdeflate-gunzip > /dev/null; then
    peers+=(libdeflate "libdeflate-gunzip -c '$input' > /dev/null")
  fi
  timed "$name" "${orv[@]}" "${peers[@]}"
done

mapfile -t orv < <(orv_commands "xz" "$work/blocks.xz")
timed blocks.xz "${orv[@]}" \
  "xz" "xz -dc '$work/blocks.xz' > /dev/null" \
  "xz -T0" "xz -dc -T0 '$work/blocks.xz' > /dev/null"

fresh="rm -rf '$out' && mkdir -p '$out'"
zip_commands=()
for setting in "${settings[@]}"; do
  [ "$setting" != all ] && [ "$setting" -ge "$cores" ] && continue
  name="orv7z"
  [ "$setting" != all ] && name="orv7z $setting core$([ "$setting" = 1 ] || echo s)"
  zip_commands+=("$name" "$fresh && $(pin "$setting") '$orv7z' -q folder '$work/small-files.zip' '$out' > /dev/null 2>&1 || true")
done
timed small-files.zip "${zip_commands[@]}" \
  "unzip" "$fresh && unzip -qq -o '$work/small-files.zip' -d '$out' > /dev/null 2>&1 || true" \
  "bsdtar" "$fresh && bsdtar -xf '$work/small-files.zip' -C '$out' > /dev/null 2>&1 || true"

echo "== peak memory (maximum resident set)"
cat "$results/memory.txt"
python3 - "$results" <<'PY'
import json, os, sys
folder = sys.argv[1]
print("== mean seconds (ratio to igzip, or to the first peer)")
for name in sorted(os.listdir(folder)):
    if not name.endswith(".json"):
        continue
    rows = json.load(open(os.path.join(folder, name)))["results"]
    ref = next((r for r in rows if r["command"] in ("igzip", "xz", "unzip")), rows[0])
    cells = ", ".join("%s %.3f (%.2fx)" % (r["command"], r["mean"], r["mean"] / ref["mean"])
                      for r in rows)
    print("%-20s %s" % (name[:-5], cells))
PY
