#!/usr/bin/env bash
# The Windows download: scripts/windows/package.sh makes the zip from the build, which unpacks
# into one folder with exactly the shipped files, and the Microsoft-ABI host (MsvcHost.cmake)
# builds against that folder as it is (its include/ and lib/Orv7ZipIntf.lib) and runs with its
# bin/ DLLs under Wine.
#
# Usage: PackageTest.sh BUILD_DIR WORK_DIR -D... (the MsvcHost.cmake arguments other than
#        INCLUDE_DIR, IMPORT_LIBRARY, DLLS and WORK_DIR)
set -euo pipefail
build=$1
work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cmake=${CMAKE_COMMAND:-cmake}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
zip=$("$repo/scripts/windows/package.sh" "$build" "$work/package.zip")
[[ $zip == "$work/package.zip" && -f $zip ]] || fail "package.sh made no $work/package.zip"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
top=Orv7ZipIntf-$version-win64
expected="bin/7z.dll
bin/Orv7ZipIntf.dll
bin/QuorBase.dll
bin/orv7z.exe
include/Orv7ZipIntf.h
lib/Orv7ZipIntf.dll.a
lib/Orv7ZipIntf.lib
lib/QuorBase.dll.a
licenses/bzip2/LICENSE
licenses/bzip2/copyright
licenses/isa-l/LICENSE
licenses/isa-l/copyright
licenses/liblzma/COPYING
licenses/liblzma/copyright
licenses/mingw-w64-runtime/copyright"
# Everything under the one folder; the CMake package files are the only others.
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
outside=$(grep -v "^$top/" <<<"$listing" || true)
[[ -z $outside ]] || fail "entries outside $top/: $outside"
shipped=$(sed "s|^$top/||" <<<"$listing" | grep -v '^lib/cmake/Orv7ZipIntf/Orv7ZipIntf[A-Za-z-]*\.cmake$')
[[ $shipped == "$expected" ]] || fail "the zip holds:
$shipped
instead of:
$expected"

unzip -q "$zip" -d "$work/unpacked"
tree=$work/unpacked/$top
for file in 7z.dll Orv7ZipIntf.dll QuorBase.dll orv7z.exe; do
  cmp -s "$tree/bin/$file" "$build/bin/$file" || fail "bin/$file differs from the build's"
done
grep -q "XZ Utils Licensing" "$tree/licenses/liblzma/COPYING" || fail "liblzma's licence text is not xz's"
grep -q "Julian" "$tree/licenses/bzip2/LICENSE" || fail "bzip2's licence text is not bzip2's"
grep -q "Intel" "$tree/licenses/isa-l/LICENSE" || fail "ISA-L's licence text is not ISA-L's"
echo "zip contents: ok"

"$cmake" "$@" -DINCLUDE_DIR="$tree/include" -DIMPORT_LIBRARY="$tree/lib/Orv7ZipIntf.lib" \
  "-DDLLS=$tree/bin/Orv7ZipIntf.dll;$tree/bin/QuorBase.dll;$tree/bin/7z.dll" \
  -DWORK_DIR="$work/msvc-host" -P "$here/MsvcHost.cmake" || fail "the MSVC host on the unpacked tree"
echo "MSVC host on the unpacked tree: ok"
