#!/usr/bin/env bash
# Times the gzip handler as it runs by default (large members on every core) and one-threaded
# against igzip, libdeflate-gunzip, pigz and gzip on 200 MB members, each input in one hyperfine
# call, to a file and to memory (a test run, which decodes and checks but writes nothing, against
# the peers' output to /dev/null); then the default's scaling over 1, 2, 4, 5, 8 and all cores
# (taskset: the worker pool is sized from the cores granted; below 5 the default is one thread,
# and the parallel path forced shows why), members of 4 to 32 MiB (below 16 MiB the one-thread
# path is kept) and the peak memory of each way.
#
#   bench/files/parallel-inflate.sh ORV7Z WORK [RUNS]
#
# WORK keeps the generated inputs between runs (about 1.6 GB). The one-thread and forced ways
# are the gzip handler linked into orv_gzip_engine (beside ORV7Z in the build) with engine
# options as flags: --workers 0 keeps it on one thread, --min-workers 1 --min-bytes 0 puts every
# member on the parallel path.
set -euo pipefail
orv7z=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
engine=$(dirname "$orv7z")/orv_gzip_engine
one="'$engine' --workers 0"
forced="'$engine' --min-workers 1 --min-bytes 0"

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
for mib in 4 8 16 32; do
  make "head -c $((mib * 1700000)) '$work/mixed.bin' | gzip -6 -n -c" "small-$mib.gz"
done
out="$work/out.bin"

source_of() { case $1 in base64*) echo "$work/base64.txt" ;; *) echo "$work/mixed.bin" ;; esac; }
echo "== checking the outputs"
for input in mixed-6 mixed-9 base64-6 mixed-pigz; do
  "$orv7z" file gzip "$work/$input.gz" "$out" > /dev/null
  cmp "$(source_of $input)" "$out"
  eval "$one '$work/$input.gz' '$out'"
  cmp "$(source_of $input)" "$out"
done
echo "   every output matches its source"

for input in mixed-6 mixed-9 base64-6 mixed-pigz; do
  gz="$work/$input.gz"
  echo "== $input ($(stat -c %s "$gz") bytes); $(uptime)"
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/$input.json" \
    -n "orv7z" "'$orv7z' file gzip '$gz' '$out'" \
    -n "orv7z one-thread" "$one '$gz' '$out'" \
    -n "igzip -dc" "igzip -dc '$gz' > '$out'" \
    -n "libdeflate-gunzip" "libdeflate-gunzip -c '$gz' > '$out'" \
    -n "pigz -dc" "pigz -dc '$gz' > '$out'" \
    -n "gzip -dc" "gzip -dc '$gz' > '$out'"
done

for input in mixed-6 base64-6; do
  gz="$work/$input.gz"
  echo "== $input in memory (nothing written); $(uptime)"
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/$input-memory.json" \
    -n "orv7z test" "'$orv7z' -q test '$gz'" \
    -n "orv7z test one-thread" "$one '$gz' -" \
    -n "igzip -dc > /dev/null" "igzip -dc '$gz' > /dev/null" \
    -n "libdeflate-gunzip > /dev/null" "libdeflate-gunzip -c '$gz' > /dev/null"
done

last=$(($(nproc) - 1))
echo "== scaling on mixed-6; $(uptime)"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/scaling.json" \
  -n "igzip -dc, 1 core" "taskset -c 0 igzip -dc '$work/mixed-6.gz' > '$out'" \
  -n "orv7z, 1 core" "taskset -c 0 '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z one-thread, 1 core" "taskset -c 0 $one '$work/mixed-6.gz' '$out'" \
  -n "orv7z, 2 cores" "taskset -c 0-1 '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel forced, 2 cores" "taskset -c 0-1 $forced '$work/mixed-6.gz' '$out'" \
  -n "orv7z, 4 cores" "taskset -c 0-3 '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z parallel forced, 4 cores" "taskset -c 0-3 $forced '$work/mixed-6.gz' '$out'" \
  -n "orv7z, 5 cores" "taskset -c 0-4 '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z, 8 cores" "taskset -c 0-7 '$orv7z' file gzip '$work/mixed-6.gz' '$out'" \
  -n "orv7z, all cores" "taskset -c 0-$last '$orv7z' file gzip '$work/mixed-6.gz' '$out'"

for mib in 4 8 16 32; do
  gz="$work/small-$mib.gz"
  echo "== small member, $(stat -c %s "$gz") bytes; $(uptime)"
  hyperfine --style basic -N --warmup 2 --runs $((runs * 5)) \
    -n "orv7z" "'$orv7z' file gzip '$gz' '$out'" \
    -n "orv7z one-thread" "$one '$gz' '$out'" \
    -n "orv7z parallel forced" "$forced '$gz' '$out'"
done

echo "== peak memory (maximum resident set size) on mixed-6"
/usr/bin/time -f "orv7z: %M KiB, %e s" "$orv7z" file gzip "$work/mixed-6.gz" "$out" > /dev/null
/usr/bin/time -f "orv7z one-thread: %M KiB, %e s" "$engine" --workers 0 "$work/mixed-6.gz" "$out"
/usr/bin/time -f "igzip -dc: %M KiB, %e s" igzip -dc "$work/mixed-6.gz" > "$out"
rm -f "$out"
