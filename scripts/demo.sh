#!/usr/bin/env bash
# Sets everything up, builds the release configuration and runs the main job on the bundled
# samples.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
bin=build/release/bin
out=$(mktemp -d)
echo "== xz in memory: samples/hello.txt.xz"
"$bin/orv7z" memory xz samples/hello.txt.xz "$out/hello-from-xz.txt"
cmp samples/hello.txt "$out/hello-from-xz.txt" && echo "   matches samples/hello.txt"
echo "== gzip in memory: samples/hello.txt.gz"
"$bin/orv7z" memory gzip samples/hello.txt.gz "$out/hello-from-gz.txt"
cmp samples/hello.txt "$out/hello-from-gz.txt" && echo "   matches samples/hello.txt"
echo "== output in $out"
