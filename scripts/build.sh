#!/usr/bin/env bash
# Configures and builds one preset (release, debug or asan): scripts/build.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
# At most 8 jobs, as the test presets run: the machine may be shared.
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
