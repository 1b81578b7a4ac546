#!/usr/bin/env bash
# The Windows package: installs the Windows build tree into a temporary prefix, builds the
# consumer against it with find_package (the same mingw-w64 toolchain), and runs it and the
# installed orv7z.exe under Wine on archives made here. The consumer finds Orv7ZipIntf.dll
# through PATH, as a host that does not ship the DLL beside itself does; the library then finds
# 7z.dll beside itself.
#
# Then a consumer built for Microsoft's ABI (clang-cl and lld-link, as a Visual Studio project
# would find the package) in Debug and in Release: the package names Orv7ZipIntf.lib to it and
# maps both configurations to the one build, also for a consumer that asks for Debug builds of
# what it imports (CMAKE_MAP_IMPORTED_CONFIG_DEBUG=Debug). lld-link would also take the GNU import
# library, which lists the same names; Microsoft's own linker, which needs the .lib, is not here. Microsoft's C runtime, SDK and linker are not here,
# so that consumer is freestanding and links kernel32 through mingw-w64's import library.
#
# Usage: install_test_windows.sh BUILD_DIR TOOLCHAIN_FILE EMULATOR CLANG_CL LLD_LINK LLVM_LIB
#                                LLVM_RC KERNEL32_LIBRARY
set -euo pipefail
build_dir=$1
toolchain=$2
wine=$3
clang_cl=$4
lld_link=$5
llvm_lib=$6
llvm_rc=$7
kernel32=$8
here=$(cd "$(dirname "$0")" && pwd)
cmake=${CMAKE_COMMAND:-cmake}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

# The DLLs and the tool together in bin/, the import libraries (GNU's and Microsoft's) and the
# CMake package in lib/; nothing of the tests, benchmarks, fuzzers or examples.
for file in bin/Orv7ZipIntf.dll bin/QuorBase.dll bin/7z.dll bin/orv7z.exe \
  include/Orv7ZipIntf.h lib/Orv7ZipIntf.dll.a lib/Orv7ZipIntf.lib \
  lib/cmake/Orv7ZipIntf/Orv7ZipIntfConfig.cmake; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
unexpected=$(find "$prefix" -type f | grep -Ev \
  '/(Orv7ZipIntf\.dll|QuorBase\.dll|7z\.dll|orv7z\.exe|Orv7ZipIntf\.h|Orv7ZipIntf\.dll\.a|Orv7ZipIntf\.lib|QuorBase\.dll\.a|Orv7ZipIntf[A-Za-z-]*\.cmake)$' || true)
[[ -z $unexpected ]] || fail "installed files that do not belong to the package: $unexpected"

# The toolchain confines package searches to its own roots, so the package is named by its folder.
"$cmake" -S "$here/consumer" -B "$work/consumer" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DOrv7ZipIntf_DIR="$prefix/lib/cmake/Orv7ZipIntf" -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "configure"; }
"$cmake" --build "$work/consumer" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "build with find_package"; }
[[ -f $work/consumer/consumer.exe ]] || fail "no consumer.exe"

head -c 100000 /dev/urandom | base64 >"$work/data.txt"
xz -k -c "$work/data.txt" >"$work/data.txt.xz"
gzip -k -c "$work/data.txt" >"$work/data.txt.gz"

# Windows names of the work files, and the installed bin/ as the consumer's PATH.
win() { winepath -w "$1" 2>/dev/null; }
export WINEPATH
WINEPATH=$(win "$prefix/bin")

consumer() {
  "$wine" "$work/consumer/consumer.exe" "$(win "$work/data.txt.xz")" "$(win "$work/data.txt.gz")" \
    "$(win "$work/data.txt")" "$(win "$work/$1/data.txt")"
}
consumer out >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log" >&2; fail "consumer"; }
cmp "$work/data.txt" "$work/out/data.txt" || fail "the consumer's file run wrote other bytes"
echo "find_package consumer: ok"

mkdir -p "$work/stand-in" "$work/msvc-run"
: >"$work/stand-in/wchar.h"
cp "$work/data.txt.xz" "$work/msvc-run/"
for config in Debug Release; do
  dir=$work/msvc-consumer-$config
  "$cmake" -G Ninja -S "$here/msvc-consumer" -B "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$here/msvc-consumer/msvc-toolchain.cmake" \
    -DORV_CLANG_CL="$clang_cl" -DORV_LLD_LINK="$lld_link" -DORV_LLVM_LIB="$llvm_lib" \
    -DORV_LLVM_RC="$llvm_rc" -DORV_STAND_IN_HEADERS="$work/stand-in" \
    -DORV_SYSTEM_LIBRARIES="$kernel32" -DOrv7ZipIntf_DIR="$prefix/lib/cmake/Orv7ZipIntf" \
    -DCMAKE_BUILD_TYPE=$config -DCMAKE_MAP_IMPORTED_CONFIG_DEBUG=Debug >"$dir.log" 2>&1 || { cat "$dir.log" >&2; fail "configure ($config)"; }
  "$cmake" --build "$dir" -v >>"$dir.log" 2>&1 || { cat "$dir.log" >&2; fail "MSVC-ABI build ($config)"; }
  grep -q "lld-link.* $prefix/lib/Orv7ZipIntf\.lib " "$dir.log" ||
    { cat "$dir.log" >&2; fail "the $config link does not name $prefix/lib/Orv7ZipIntf.lib"; }
  rm -f "$work/msvc-run/consumer-out.txt"
  (cd "$work/msvc-run" && "$wine" "$dir/msvc_consumer.exe") >"$dir.run.log" 2>&1 ||
    { cat "$dir.run.log" >&2; fail "msvc_consumer.exe ($config): step $?"; }
  cmp "$work/data.txt" "$work/msvc-run/consumer-out.txt" ||
    fail "the MSVC-ABI consumer's file run ($config) wrote other bytes"
  echo "MSVC-ABI consumer, $config: ok"
done

"$wine" "$prefix/bin/orv7z.exe" memory xz "$(win "$work/data.txt.xz")" \
  "$(win "$work/tool-out.txt")" || fail "installed orv7z.exe"
cmp "$work/data.txt" "$work/tool-out.txt" || fail "installed orv7z.exe wrote other bytes"
echo "orv7z.exe: ok"

# The module the consumer loaded is the installed one: without it the run fails.
mv "$prefix/bin/7z.dll" "$work/7z.dll.away"
if consumer out-none >"$work/none.log" 2>&1; then
  fail "the consumer succeeded without the installed 7z.dll"
fi
grep -q "Can not load 7-zip library" "$work/none.log" ||
  { cat "$work/none.log" >&2; fail "no load failure reported without 7z.dll"; }
echo "without 7z.dll: the run fails, as it must"
