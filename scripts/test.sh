#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the release build and the sanitizer build,
# both with warnings as errors, then every fuzz target for a minute on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in release asan; do
  echo "== $preset: build"
  scripts/build.sh "$preset"
  echo "== $preset: test"
  ctest --preset "$preset"
done
echo "== fuzz targets"
scripts/fuzz.sh "${ORV_FUZZ_SECONDS:-60}"
echo "== all tests passed"
