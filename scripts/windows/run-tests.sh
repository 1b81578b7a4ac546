#!/usr/bin/env bash
# Builds the Windows x64 preset and runs its test suite under Wine, in a Wine prefix of its own
# made in a temporary folder: headless, without network and without dialogs.
#
#   scripts/windows/setup-windows.sh && scripts/windows/run-tests.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

# The prefix is made first, so that nothing of the build or the tests reaches one in the home
# folder.
prefix=$(mktemp -d /tmp/orv-wine-XXXXXX)
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer (their dialogs would wait for a click), and no display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

echo "== windows: build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# Without network: in a network namespace of its own where one can be made (as root).
netns=()
if unshare --net true 2>/dev/null; then netns=(unshare --net); fi

echo "== windows: test under $(wine --version) in $prefix${netns[*]:+ (no network)}"
# One server for the whole run (kept until the cleanup), then the prefix, then the tests.
"${netns[@]}" bash -c 'wineserver -p && wineboot -i >/dev/null 2>&1 &&
  exec ctest --preset windows "$@"' -- "$@"
echo "== windows: done in $((SECONDS - started)) s"
