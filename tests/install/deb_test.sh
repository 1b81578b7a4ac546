#!/usr/bin/env bash
# Builds the Debian package of the build tree with CPack, unpacks it into a temporary root as
# dpkg would install it, and checks that it can run on a machine with only its dependencies:
# every library that its binaries need is in the package or in a package that it depends on.
# Then runs the unpacked orv7z on the samples, without LD_LIBRARY_PATH.
#
# Usage: deb_test.sh BUILD_DIR SAMPLES_DIR
set -euo pipefail
build_dir=$1
samples=$2
cpack=${CPACK_COMMAND:-cpack}
unset LD_LIBRARY_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cpack" --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n1)
[[ -n $deb ]] || fail "no .deb made"
echo "package: $(basename "$deb")"
root=$work/root
dpkg-deb -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names alone, one a line.
depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')

# Every library needed by a binary of the package: in the package, or owned by a package that
# Depends names.
binaries=$(find "$root" -type f \( -name '*.so.*' -o -name '7z.dll' -o -path '*/bin/*' \))
for binary in $binaries; do
  for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    if [[ -n $(find "$root" -name "$library") ]]; then
      continue
    fi
    path=$(ldconfig -p | awk -v l="$library" '$1 == l && /x86-64/ && !found { print $NF; found = 1 }')
    [[ -n $path ]] || fail "$library (needed by $binary) is not on this machine"
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
    owner=${owner%%:*}
    [[ -n $owner ]] || fail "no package owns $path"
    grep -qxF "$owner" <<<"$depends_names" ||
      fail "$library (needed by $binary) comes from $owner, which Depends does not name"
  done
done
echo "every needed library is in the package or in its Depends"

# The unpacked tool on the samples.
tool=$root/usr/bin/orv7z
[[ -f $root/usr/share/man/man1/orv7z.1 ]] || fail "no manual page in the package"
"$tool" memory xz "$samples/hello.txt.xz" "$work/hello-xz" || fail "orv7z memory xz"
cmp "$samples/hello.txt" "$work/hello-xz" || fail "orv7z memory xz wrote other bytes"
"$tool" file gzip "$samples/hello.txt.gz" - >"$work/hello-gz" || fail "orv7z file gzip"
cmp "$samples/hello.txt" "$work/hello-gz" || fail "orv7z file gzip wrote other bytes"
"$tool" -q test "$samples/hello.zip" >/dev/null || fail "orv7z test"
"$tool" list "$samples/hello.zip" | grep -q 'hello' || fail "orv7z list"
"$tool" x "$samples/hello.zip" "$work/unzipped" || fail "orv7z x"
[[ -n $(find "$work/unzipped" -type f) ]] || fail "orv7z x extracted nothing"
echo "the unpacked orv7z: ok"
