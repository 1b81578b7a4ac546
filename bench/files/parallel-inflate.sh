#!/usr/bin/env bash
# Times the gzip handler's one-thread and parallel inflate against igzip, libdeflate-gunzip,
# pigz and gzip on 200 MB members, each input in one hyperfine call; then the parallel path's
# scaling over 1, 2, 4, 8 and all cores (taskset) and the peak memory of each way.
#
#   bench/files/parallel-inflate.sh ORV7Z WORK [RUNS]
#
# WORK keeps the generated inputs between runs (about 1.5 GB). The parallel path is switched on
# with ORV_PARALLEL_INFLATE_CHUNK (4 MiB chunks).
set -euo pipefail
orv7z=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
parallel="ORV_PARALLEL_INFLATE_CHUNK=4194304"

echo "== nproc $(nproc); $(uptime)"
python3 - "$work" "$here" <<'PY'
import base64, os, random, sys
work, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
from make_bench_data import corpus
MIB = 1 << 20
if not os.path.exists(os.path.join(work, "mixed.bin")):
    with open(os.path.join(work, "mixed.bin"), "wb") as f:
        f.write(corpus(random.Random(18), 200 * MIB))
if not os.path.exists(os.path.join(work, "base64.txt")):
    raw = random.Random(64).randbytes(150 * MIB)
    with open(os.path.join(work, "base64.txt"), "wb") as f:
        f.write(base64.encodebytes(raw))
PY
make() { [ -s "$work/$2" ] || eval "$1" > "$work/$2"; }
make "gzip -6 -n -c '$work/mixed.bin'" mixed-6.gz
make "gzip -9 -n -c '$work/mixed.bin'" mixed-9.gz
make "gzip -6 -n -c '$work/base64.txt'" base64-6.gz
make "pigz -6 -n -c '$work/mixed.bin'" mixed-pigz.gz
out="$work/out.bin"

source_of() { case $1 in base64*) echo "$work/base64.txt" ;; *) echo "$work/mixed.bin" ;; esac; }
echo "== checking the outputs"
for input in mixed-6 mixed-9 base64-6 mixed-pigz; do
  "$orv7z" file gzip "$work/$input.gz" "$out" > /dev/null
  cmp "$(source_of $input)" "$out"
  env $parallel "$orv7z" file gzip "$work/$input.gz" "$out" > /dev/null
  cmp "$(source_of $input)" "$out"
done
echo "   every output matches its source"

for input in mixed-6 mixed-9 base64-6 mixed-pigz; do
  gz="$work/$input.gz"
  echo "== $input ($(stat -c %s "$gz") bytes); $(uptime)"
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/$input.json" \
    -n "orv7z" "'$orv7z' file gzip '$gz' '$out'" \
    -n "orv7z parallel" "env $parallel '$orv7z' file gzip '$gz' '$out'" \
    -n "igzip -dc" "igzip -dc '$gz' > '$out'" \
    -n "libdeflate-gunzip" "libdeflate-gunzip -c '$gz' > '$out'" \
    -n "pigz -dc" "pigz -dc '$gz' > '$out'" \
    -n "gzip -dc" "gzip -dc '$gz' > '$out'"
done

last=$(($(nproc) - 1))
echo "== scaling on mixed-6; $(uptime)"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/scaling.json" \
  -n "igzip -dc, 1 core" "taskset -c 0 igzip -dc '$work/mixed-6.gz' > '$out'" \
  -n "orv7z, 1 core" "taskset -c 0 '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel, 1 core" "taskset -c 0 env $parallel '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel, 2 cores" "taskset -c 0-1 env $parallel '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel, 4 cores" "taskset -c 0-3 env $parallel '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel, 8 cores" "taskset -c 0-7 env $parallel '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel, all cores" "taskset -c 0-$last env $parallel '$orv7z' file gzip '$work/mixed-6.gz' '$out'"

echo "== peak memory (maximum resident set size) on mixed-6"
for way in "" "$parallel"; do
  /usr/bin/time -f "orv7z ${way:-one-thread}: %M KiB, %e s" env $way "$orv7z" file gzip \
    "$work/mixed-6.gz" "$out" > /dev/null
done
/usr/bin/time -f "igzip -dc: %M KiB, %e s" igzip -dc "$work/mixed-6.gz" > "$out"
rm -f "$out"
