#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need (Debian 12, as root or with
# sudo). Safe to run again: only what is missing is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/apt-install.sh" "$here/packages.txt"
