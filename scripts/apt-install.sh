#!/usr/bin/env bash
# Installs the Debian packages of a list file (one per line, '#' starts a comment) that are not
# installed yet; the package lists are updated only when something is missing. As root or with
# sudo. Safe to run again.
#
#   scripts/apt-install.sh PACKAGE_LIST_FILE
set -euo pipefail
list=${1:?usage: apt-install.sh PACKAGE_LIST_FILE}
packages=$(sed 's/#.*//' "$list" | tr -s ' \t' '\n' | grep -v '^$' || true)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=""
for p in $packages; do
  # dpkg-query knows nothing of a package never installed; that counts as missing too.
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] ||
    missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "apt-install: installing$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing \
    >/dev/null
fi
