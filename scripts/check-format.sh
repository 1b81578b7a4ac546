#!/usr/bin/env bash
# Checks that every C++ file in the repository is formatted as .clang-format says.
#
#   scripts/check-format.sh        (exit 1 and the places when one is not)
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
