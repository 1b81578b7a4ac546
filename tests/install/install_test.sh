#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, then builds the consumer against it twice, as
# a new user would (find_package through CMAKE_PREFIX_PATH; pkg-config and a plain compiler
# command line), and runs each on archives made here, without LD_LIBRARY_PATH.
#
# Usage: install_test.sh BUILD_DIR CXX SANITIZE(ON|OFF)
set -euo pipefail
build_dir=$1
cxx=$2
sanitize=$3
here=$(cd "$(dirname "$0")" && pwd)
cmake=${CMAKE_COMMAND:-cmake}
unset LD_LIBRARY_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A sanitizer build's libraries need the sanitizer runtimes in the program that loads them.
extra_flags=()
if [[ $sanitize == ON ]]; then
  extra_flags=(-fsanitize=address,undefined)
fi

"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

libdir=$(dirname "$(find "$prefix" -name 'libOrv7ZipIntf.so' | head -n1)")
[[ -n $libdir && -f $prefix/include/Orv7ZipIntf.h ]] || fail "library or header not installed"
for file in libOrv7ZipIntf.so libOrvPlatform.so libQuorBase.so 7z.dll; do
  [[ -e $libdir/$file ]] || fail "$file is not in $libdir"
done
[[ -x $prefix/bin/orv7z ]] || fail "orv7z is not in $prefix/bin"
[[ -f $prefix/share/man/man1/orv7z.1 ]] || fail "the manual page orv7z.1 is not installed"

# Each shared library is versioned: the file lib<name>.so.<major>.<minor>.<patch>, its SONAME
# lib<name>.so.<major> (a link to it), and lib<name>.so for the linker; what our binaries need
# is the SONAME.
version=$("$prefix/bin/orv7z" --version | sed -n 's/^orv7z //p')
major=${version%%.*}
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for name in Orv7ZipIntf OrvPlatform QuorBase; do
  [[ -f $libdir/lib$name.so.$version && ! -L $libdir/lib$name.so.$version ]] ||
    fail "lib$name.so.$version is not installed"
  [[ $(readlink "$libdir/lib$name.so.$major") == "lib$name.so.$version" ]] ||
    fail "lib$name.so.$major does not name lib$name.so.$version"
  [[ $(soname "$libdir/lib$name.so.$version") == "lib$name.so.$major" ]] ||
    fail "the SONAME of lib$name is '$(soname "$libdir/lib$name.so.$version")'"
done
for file in "$libdir"/libOrv7ZipIntf.so "$libdir"/libQuorBase.so "$libdir"/7z.dll \
  "$prefix/bin/orv7z"; do
  for library in $(needed "$file"); do
    case $library in
      libOrv*.so* | libQuorBase.so*)
        [[ $library =~ ^lib[A-Za-z0-9]+\.so\.$major$ ]] || fail "$file needs '$library'" ;;
    esac
  done
done

# The platform layer defines the Win32 functions as OrvPlatform_<name> under its own version node,
# with the plain names as aliases for lookups by name; our binaries reference only the former.
dynamic_symbols() { readelf --dyn-syms -W "$1" | awk 'NR > 3 { print $7, $8 }'; }
platform=$libdir/libOrvPlatform.so
node=ORVPLATFORM_$major
exported=$(dynamic_symbols "$platform" | awk '$1 != "UND" { print $2 }')
while read -r symbol; do
  name=${symbol%%@*}
  [[ $symbol == *"@@$node" || $name == "$node" ]] || fail "libOrvPlatform exports $symbol outside $node"
  case $name in
    OrvPlatform_* | _Z* | "$node") ;;
    *) grep -qx "OrvPlatform_$name@@$node" <<<"$exported" ||
      fail "libOrvPlatform exports the plain name $name without OrvPlatform_$name" ;;
  esac
done <<<"$exported"
for file in "$libdir"/libOrv7ZipIntf.so "$libdir"/libQuorBase.so "$libdir"/7z.dll \
  "$prefix/bin/orv7z"; do
  while read -r symbol; do
    name=${symbol%%@*}
    if grep -qx "$name@@$node" <<<"$exported"; then
      [[ $name == OrvPlatform_* || $name == _Z* ]] || fail "$file references the plain name $name"
      [[ $symbol == "$name@$node" ]] || fail "$file references $symbol, not $name@$node"
    fi
  done < <(dynamic_symbols "$file" | awk '$1 == "UND" { print $2 }')
done

# What the prefix must not hold: tests, benchmarks, fuzzers, fake modules, examples.
unexpected=$(find "$prefix" -type f | grep -Ev \
  '/(lib(Orv7ZipIntf|OrvPlatform|QuorBase)\.so\.[0-9]+\.[0-9]+\.[0-9]+|7z\.dll|orv7z|orv7z\.1|Orv7ZipIntf\.h|orv7zipintf\.pc|Orv7ZipIntf[A-Za-z-]*\.cmake)$' || true)
[[ -z $unexpected ]] || fail "installed files that do not belong to the package: $unexpected"

# The loader finds 7z.dll beside the platform layer (RUNPATH $ORIGIN); the tool finds the
# library in the prefix's library folder (and, in the build tree, beside itself).
runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
for file in "$libdir"/libOrv7ZipIntf.so "$libdir"/libOrvPlatform.so "$libdir"/libQuorBase.so \
  "$libdir"/7z.dll; do
  [[ $(runpath "$file") == '$ORIGIN' ]] || fail "RUNPATH of $file is '$(runpath "$file")'"
done
bin_to_lib=$(realpath --relative-to="$prefix/bin" "$libdir")
[[ $(runpath "$prefix/bin/orv7z") == "\$ORIGIN/$bin_to_lib:\$ORIGIN" ]] ||
  fail "RUNPATH of orv7z is '$(runpath "$prefix/bin/orv7z")'"

# In the build tree too, no RUNPATH has an empty entry, which the loader takes as the working
# directory (CMake pads a RUNPATH that it rewrites at install with such entries).
for file in "$build_dir"/bin/libOrv7ZipIntf.so "$build_dir"/bin/libOrvPlatform.so \
  "$build_dir"/bin/libQuorBase.so "$build_dir"/bin/7z.dll "$build_dir"/bin/orv7z; do
  entries=$(runpath "$file")
  [[ -n $entries && ! $entries =~ (^:|::|:$) ]] || fail "RUNPATH of $file is '$entries'"
done

# Archives made by the real tools.
head -c 100000 /dev/urandom | base64 >"$work/data.txt"
xz -k -c "$work/data.txt" >"$work/data.txt.xz"
gzip -k -c "$work/data.txt" >"$work/data.txt.gz"

# run_consumer NAME PROGRAM: both runs give 0 and the bytes are right.
run_consumer() {
  local name=$1 program=$2 out=$work/out-$1/data.txt
  "$program" "$work/data.txt.xz" "$work/data.txt.gz" "$work/data.txt" "$out" ||
    fail "$name consumer failed"
  cmp "$work/data.txt" "$out" || fail "$name consumer: the file run wrote other bytes"
  echo "$name consumer: ok"
}

# 0. The installed header stands alone, from C++11 on, without a warning.
printf '#include <Orv7ZipIntf.h>\nint main() { return OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf() - 1; }\n' \
  >"$work/alone.cpp"
for standard in c++11 c++17 c++20; do
  "$cxx" -std=$standard -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$prefix/include" \
    "$work/alone.cpp" || fail "the installed header does not compile alone with -std=$standard"
done

# 1. CMake: find_package(Orv7ZipIntf) and the imported target.
"$cmake" -S "$here/consumer" -B "$work/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${extra_flags[*]}" \
  -DCMAKE_BUILD_TYPE=Release >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "configure"; }
"$cmake" --build "$work/consumer-cmake" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "build with find_package"; }
run_consumer cmake "$work/consumer-cmake/consumer"

# 2. pkg-config and a plain compiler command line; the program finds the library through the
# run path given here, and the library finds the rest itself.
export PKG_CONFIG_PATH=$libdir/pkgconfig
pc_libdir=$(pkg-config --variable=libdir orv7zipintf)
# shellcheck disable=SC2046
"$cxx" -std=c++17 "${extra_flags[@]}" "$here/consumer/consumer.cpp" \
  $(pkg-config --cflags --libs orv7zipintf) -Wl,-rpath,"$pc_libdir" -o "$work/consumer-pc" ||
  fail "build with pkg-config"
run_consumer pkg-config "$work/consumer-pc"

# 2b. A host that loads, before the library, another library defining the plain Win32 names
# (CreateFileW, ReadFile, GetLastError, ...): the library and 7z.dll still reach the platform
# layer (the interloper ends the process when one of its functions is called).
interloper_dir=$work/interloper
mkdir -p "$interloper_dir"
cc -shared -fPIC -o "$interloper_dir/libinterloper.so" "$here/interloper/interloper.c" ||
  fail "build the interloper"
# shellcheck disable=SC2046
"$cxx" -std=c++17 "${extra_flags[@]}" "$here/consumer/consumer.cpp" -Wl,--no-as-needed \
  -L"$interloper_dir" -linterloper $(pkg-config --cflags --libs orv7zipintf) \
  -Wl,-rpath,"$interloper_dir:$pc_libdir" -o "$work/consumer-interloper" ||
  fail "build the host with the interloper"
# Before the library in the host's list (a sanitizer's runtime may come first of all).
[[ $(needed "$work/consumer-interloper" | grep -E '^lib(interloper|Orv7ZipIntf)\.' | head -n1) == \
  libinterloper.so ]] || fail "the interloper does not come before the library"
run_consumer interloper "$work/consumer-interloper"

# 3. The installed tool.
"$prefix/bin/orv7z" memory xz "$work/data.txt.xz" "$work/tool-out.txt" || fail "installed orv7z"
cmp "$work/data.txt" "$work/tool-out.txt" || fail "installed orv7z wrote other bytes"
[[ $("$prefix/bin/orv7z" --version) =~ ^orv7z\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "installed orv7z --version"
echo "orv7z: ok"

# 4. The module the consumer loaded is the installed one: without it the run fails.
mv "$libdir/7z.dll" "$work/7z.dll.away"
if "$work/consumer-pc" "$work/data.txt.xz" "$work/data.txt.gz" "$work/data.txt" \
  "$work/out-none/data.txt" >"$work/none.log" 2>&1; then
  fail "the consumer succeeded without the installed 7z.dll"
fi
grep -q "Can not load 7-zip library" "$work/none.log" ||
  { cat "$work/none.log" >&2; fail "no load failure reported without 7z.dll"; }
echo "without 7z.dll: the run fails, as it must"
