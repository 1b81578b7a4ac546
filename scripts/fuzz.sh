#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each on its corpus for a bounded
# time: scripts/fuzz.sh [SECONDS_PER_TARGET] [JOBS]. Inputs that fail are written to
# build/fuzz/findings/<target>/; keep each as a small file in fuzz/regressions/<target>/, where the
# normal test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
cmake --preset fuzz >/dev/null
# At most 8 build jobs: the machine may be shared.
build_jobs=$(nproc)
if [ "$build_jobs" -gt 8 ]; then build_jobs=8; fi
cmake --build --preset fuzz -j "$build_jobs"
bin=build/fuzz/bin
seeds=build/fuzz/seeds
scripts/fuzz-seeds.sh "$seeds"
status=0
for target in memory_entry zip_handler path_syntax wide_string parallel_inflate; do
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== fuzz $target for ${seconds}s ($jobs jobs)"
  parallel=()
  if [ "$jobs" -gt 1 ]; then parallel=(-fork="$jobs" -ignore_crashes=1); fi
  if ! "$bin/fuzz_$target" -max_total_time="$seconds" "${parallel[@]}" \
      -print_final_stats=1 -close_fd_mask=1 -rss_limit_mb=4096 -timeout=30 \
      -artifact_prefix="$findings/" "$corpus" "$seeds/$target" fuzz/corpus/$target fuzz/regressions/$target \
      > "build/fuzz/$target.log" 2>&1; then
    echo "!! $target found a failure; see build/fuzz/$target.log and $findings/"
    status=1
  fi
  grep -E '^(stat::|#[0-9]+ +DONE)' "build/fuzz/$target.log" | tail -n 8 || true
done
exit $status
