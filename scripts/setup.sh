#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need (Debian 12, as root or with
# sudo). Safe to run again: apt-get skips what is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(grep -v '^\s*#' "$here/packages.txt" | grep -v '^\s*$' | tr '\n' ' ')
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=$(dpkg-query -W -f='${Package} ${Status}\n' $packages 2>/dev/null |
  awk '$4 != "installed" {print $1}' || true)
# dpkg-query does not list packages it has never heard of; ask for those too.
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
missing=$(echo "$missing" | tr ' ' '\n' | sort -u | tr '\n' ' ')
if [ -n "${missing// /}" ]; then
  echo "setup: installing$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
