#!/usr/bin/env bash
# Makes the Windows download: one zip of the installed Windows build (bin/ with the DLLs and
# orv7z.exe, include/, lib/ with the GNU and the Microsoft import library and the CMake package)
# and, in licenses/, the licence texts of the decoders that 7z.dll links statically (from the
# Debian source packages that setup-windows.sh unpacked) and of the mingw-w64 runtime that every
# binary links statically.
#
#   scripts/windows/package.sh [BUILD_DIR [OUTPUT_ZIP]]
#     BUILD_DIR   a configured and built Windows build (default build/windows)
#     OUTPUT_ZIP  default BUILD_DIR/Orv7ZipIntf-VERSION-win64.zip
# The zip holds one folder, Orv7ZipIntf-VERSION-win64. The path of the zip is printed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/windows}" && pwd)
cmake=${CMAKE_COMMAND:-cmake}
sources=${ORV_WINDOWS_DEPS:-$HOME/.cache/orv-windows-deps}/src

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "package.sh: $build is not a configured build" >&2; exit 1; }
name=Orv7ZipIntf-$version-win64
output=${2:-$build/$name.zip}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/$name
"$cmake" --install "$build" --prefix "$tree" >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }

# licence NAME FILE...: copies the files into licenses/NAME.
licence() {
  local folder=$tree/licenses/$1 file
  shift
  mkdir -p "$folder"
  for file in "$@"; do
    [[ -f $file ]] || { echo "package.sh: no licence text $file (run setup-windows.sh)" >&2; exit 1; }
    cp "$file" "$folder/"
  done
}
# source_tree PACKAGE: the unpacked tree of a Debian source package in the setup's cache.
source_tree() {
  local found
  found=$(find "$sources" -mindepth 2 -maxdepth 2 -path "$sources/$1-*/tree" -type d | sort | tail -n 1)
  [[ -n $found ]] || { echo "package.sh: no source tree of $1 in $sources" >&2; exit 1; }
  echo "$found"
}
xz=$(source_tree xz-utils)
isal=$(source_tree libisal)
bzip2=$(source_tree bzip2)
licence liblzma "$xz/COPYING" "$xz/debian/copyright"
licence isa-l "$isal/LICENSE" "$isal/debian/copyright"
licence bzip2 "$bzip2/LICENSE" "$bzip2/debian/copyright"
licence mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright

# Stored in a fixed order, so that the same tree gives the same listing.
mkdir -p "$(dirname "$output")"
rm -f "$output"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
(cd "$work" && find "$name" -type f | LC_ALL=C sort | zip -q -X "$output" -@)
echo "$output"
