#!/usr/bin/env bash
# Times orv7z's folder and file modes against unzip, bsdtar, python's zipfile, gzip -dc and
# xz -dc on the same inputs in the same run, each into a fresh empty folder. The zip trees are
# also timed against `cp -r` of the tree itself (the limit: the same files made from files
# already decoded), and orv7z on all cores, on 4 and on 1 (taskset), and with decode-ahead off
# (every entry decoded on the host's thread), all in one hyperfine call per tree.
#
#   bench/files/run.sh ORV7Z WORK [RUNS] [BASELINE_ORV7Z]
#
# BASELINE_ORV7Z, when given, is an earlier build timed beside it, on all cores and on one.
# WORK keeps the generated inputs between runs (about 1.2 GB with the outputs).
set -euo pipefail
orv7z=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
runs=${3:-5}
baseline=${4:+$(realpath "$4")}
here=$(cd "$(dirname "$0")" && pwd)
echo "== nproc $(nproc); $(uptime)"

python3 "$here/make_bench_data.py" "$work"
out="$work/out"
results="$work/results"
mkdir -p "$results"
fresh="rm -rf '$out' && mkdir -p '$out/t'"

echo "== checking the outputs"
eval "$fresh"
"$orv7z" folder "$work/tree-deflated.zip" "$out/t" > /dev/null
diff -r "$work/tree" "$out/t"
eval "$fresh"
"$orv7z" folder "$work/tree-stored.zip" "$out/t" > /dev/null
diff -r "$work/tree" "$out/t"
for archive in big.bin.gz big-1block.xz big-blocks.xz; do
  mode="file gzip"
  [[ $archive == *.xz ]] && mode="xz"
  eval "$fresh"
  "$orv7z" $mode "$work/$archive" "$out/big.bin"
  cmp "$work/big.bin" "$out/big.bin"
done
echo "   every output matches its source"

timed() {
  local name=$1
  shift
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$fresh" \
    --export-json "$results/$name.json" "$@"
}

for kind in deflated stored; do
  zip="$work/tree-$kind.zip"
  echo "== $kind tree; $(uptime)"
  earlier=()
  if [ -n "$baseline" ]; then
    earlier=(-n "baseline" "'$baseline' folder '$zip' '$out/t'"
             -n "baseline 1 core" "taskset -c 0 '$baseline' folder '$zip' '$out/t'")
  fi
  timed "zip-$kind" \
    -n orv7z "'$orv7z' folder '$zip' '$out/t'" \
    -n "orv7z 4 cores" "taskset -c 0-3 '$orv7z' folder '$zip' '$out/t'" \
    -n "orv7z 1 core" "taskset -c 0 '$orv7z' folder '$zip' '$out/t'" \
    "${earlier[@]}" \
    -n "cp -r" "cp -r '$work/tree/.' '$out/t'" \
    -n unzip "unzip -o -q '$zip' -d '$out/t'" \
    -n bsdtar "bsdtar -xf '$zip' -C '$out/t'" \
    -n python "python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' '$zip' '$out/t'"
done
timed gzip \
  -n orv7z "'$orv7z' file gzip '$work/big.bin.gz' '$out/big.bin'" \
  -n "gzip -dc" "gzip -dc '$work/big.bin.gz' > '$out/big.bin'"
for xz in big-1block big-blocks; do
  timed "$xz" \
    -n orv7z "'$orv7z' xz '$work/$xz.xz' '$out/big.bin'" \
    -n "xz -dc" "xz -dc '$work/$xz.xz' > '$out/big.bin'"
done
echo "== peak memory (KiB) of a folder run"
for kind in deflated stored; do
  for mode in "" "taskset -c 0"; do
    eval "$fresh"
    peak=$( { /usr/bin/time -f %M $mode "$orv7z" folder "$work/tree-$kind.zip" "$out/t" > /dev/null; } 2>&1 )
    echo "   $kind ${mode:-all cores}: $peak"
  done
done
rm -rf "$out"

python3 - "$results" <<'PY'
import json, os, sys
results = sys.argv[1]
def means(name):
    with open(os.path.join(results, name + ".json")) as f:
        return {r["command"]: r["mean"] for r in json.load(f)["results"]}
rows = []
def check(label, name, peers, factor):
    m = means(name)
    ours = m["orv7z"]
    fastest = min(m[p] for p in peers)
    ratio = fastest / ours
    rows.append((label, ours, ", ".join("%s %.3f s" % (p, m[p]) for p in peers), ratio, factor,
                 "met" if ratio >= factor else "MISSED"))
check("deflated zip vs unzip", "zip-deflated", ["unzip"], 2.0)
check("deflated zip vs bsdtar", "zip-deflated", ["bsdtar"], 1.5)
check("deflated zip vs python", "zip-deflated", ["python"], 0.0)
check("stored zip vs the fastest", "zip-stored", ["unzip", "bsdtar", "python"], 1.2)
check("deflated zip vs cp -r", "zip-deflated", ["cp -r"], 1 / 1.15)
check("stored zip vs cp -r", "zip-stored", ["cp -r"], 1.0)
check("gzip to a file vs gzip -dc", "gzip", ["gzip -dc"], 2.0)
check("one-block xz vs xz -dc", "big-1block", ["xz -dc"], 1.0)
check("many-block xz vs xz -dc", "big-blocks", ["xz -dc"], 3.0)
print("\n%-28s %9s  %-48s %7s %7s" % ("case", "orv7z", "peers (mean)", "speedup", "target"))
for label, ours, peers, ratio, factor, verdict in rows:
    print("%-28s %7.3f s  %-48s %6.2fx %6.1fx %s" % (label, ours, peers, ratio, factor, verdict))
PY
