#!/usr/bin/env bash
# Times orv7z's folder mode on archives whose entry names cost work by their length: ten entries
# named with N "./" components each, and one entry "a/a/.../f" of N levels, for growing N; the
# time per name unit shows whether the cost is linear. The largest cases are the ones past the
# 32,767-unit bound on an item path (64,000 and 64,002 units), which are refused.
#
#   bench/files/names.sh ORV7Z WORK [RUNS]
set -euo pipefail
orv7z=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
runs=${3:-5}
out="$work/out"
results="$work/results"
mkdir -p "$results"

python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
def make(name, paths):
    path = os.path.join(work, name + ".zip")
    if not os.path.exists(path):
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for p in paths:
                z.writestr(p, b"x")
for n in (2000, 4000, 8000, 16000, 32000):
    make("dots-%d" % n, ["./" * n + "f%d" % i for i in range(10)])
for n in (2000, 4000, 8000, 16000, 32000):
    make("levels-%d" % n, ["a/" * n + "f"])
PY

cases=()
for n in 2000 4000 8000 16000 32000; do cases+=("dots-$n" "levels-$n"); done
for name in "${cases[@]}"; do
  # A refused name fails the run: the exit code is not what is timed.
  hyperfine --style basic --warmup 1 --runs "$runs" -i \
    --prepare "rm -rf '$out' && mkdir -p '$out'" \
    --export-json "$results/$name.json" \
    -n "$name" "'$orv7z' folder '$work/$name.zip' '$out' > /dev/null 2>&1" > /dev/null
done
rm -rf "$out"

python3 - "$results" "${cases[@]}" <<'PY'
import json, os, sys
results, names = sys.argv[1], sys.argv[2:]
print("%-14s %12s %10s %14s" % ("case", "name units", "mean", "ns per unit"))
for name in names:
    with open(os.path.join(results, name + ".json")) as f:
        mean = json.load(f)["results"][0]["mean"]
    kind, n = name.split("-")
    units = int(n) * 2 * 10 if kind == "dots" else int(n) * 2
    print("%-14s %12d %8.3f s %14.1f" % (name, units, mean, mean / units * 1e9))
PY
