#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the format check, the release build and the
# sanitizer build, both with warnings as errors, the Windows x64 build under Wine, then every fuzz
# target for a minute on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== format"
scripts/check-format.sh
for preset in release asan; do
  echo "== $preset: build"
  scripts/build.sh "$preset"
  echo "== $preset: test"
  ctest --preset "$preset"
done
echo "== windows: cross-built for x86_64-w64-mingw32, tested under Wine"
scripts/windows/setup-windows.sh
scripts/windows/run-tests.sh
echo "== fuzz targets"
scripts/fuzz.sh "${ORV_FUZZ_SECONDS:-60}"
echo "== all tests passed"
