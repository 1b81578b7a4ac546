#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the format check, the release build and the
# sanitizer build, both with warnings as errors, the suites that run on several threads under
# ThreadSanitizer, the Windows x64 build under Wine, then every fuzz target for a minute on its
# corpus.
#
#   scripts/test.sh            the whole suite (what CI runs)
#   scripts/test.sh --quick    while developing: the format check, the release build and its suite
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac
scripts/setup.sh
echo "== format"
scripts/check-format.sh
presets="release asan tsan"
if $quick; then presets="release"; fi
for preset in $presets; do
  echo "== $preset: build"
  scripts/build.sh "$preset"
  echo "== $preset: test"
  ctest --preset "$preset"
done
if $quick; then
  echo "== quick run passed (the whole suite: scripts/test.sh)"
  exit 0
fi
echo "== windows: cross-built for x86_64-w64-mingw32, tested under Wine"
scripts/windows/setup-windows.sh
scripts/windows/run-tests.sh
echo "== fuzz targets"
scripts/fuzz.sh "${ORV_FUZZ_SECONDS:-60}"
echo "== all tests passed"
