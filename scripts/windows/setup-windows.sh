#!/usr/bin/env bash
# Sets up the Windows x64 build: installs mingw-w64, Wine and nasm from Debian, and cross-builds
# the archive module's decoders (liblzma, ISA-L, libbz2) and GoogleTest as static libraries for
# x86_64-w64-mingw32 from Debian's own source packages, into a prefix outside the repository.
#
#   scripts/windows/setup-windows.sh        (Debian 12, as root or with sudo)
#
# The cache folder is $ORV_WINDOWS_DEPS, by default ~/.cache/orv-windows-deps (the toolchain file
# reads the same variable). A library is rebuilt only when this script or the toolchain changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
deps=${ORV_WINDOWS_DEPS:-$HOME/.cache/orv-windows-deps}
prefix=$deps/prefix
toolchain=$repo/cmake/toolchains/mingw-w64.cmake
triple=x86_64-w64-mingw32
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
started=$SECONDS

step() { echo "setup-windows: $* ($((SECONDS - started)) s)"; }

# --- Debian packages -----------------------------------------------------------------------------
"$here/../apt-install.sh" "$here/packages.txt"

# --- Debian's source packages --------------------------------------------------------------------
# apt-get source needs deb-src entries; add them for the Debian archives already configured.
# (The listing is read whole: grep -q would end it early, and pipefail would count that.)
if ! apt-cache showsrc xz-utils 2>/dev/null | grep '^Package:' >/dev/null; then
  step "adding deb-src entries for the configured Debian archives"
  entries=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$(basename "$f")" != orv-deb-src.sources ] || continue
    # One deb822 paragraph per archive: those of Debian's own archives, again as deb-src.
    entries+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f")
    entries+=$'\n\n'
  done
  if [ -n "${entries//[[:space:]]/}" ]; then
    echo "$entries" | cat -s | $sudo tee /etc/apt/sources.list.d/orv-deb-src.sources >/dev/null
  fi
  # The one-line format of /etc/apt/sources.list.
  if [ -f /etc/apt/sources.list ] && grep -q '^deb .*debian' /etc/apt/sources.list; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/orv-deb-src.list >/dev/null
  fi
  $sudo apt-get update -qq
fi

# --- Cross builds --------------------------------------------------------------------------------
# A library is built again when this script, the toolchain file or the source version changes.
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)
mkdir -p "$deps/src" "$deps/build" "$deps/stamps" "$prefix/include" "$prefix/lib"
# The source tree of a Debian source package, fetched once into the cache.
fetch_source() {
  local package=$1 version dir
  # The version that apt-get source picks: the highest of the configured archives.
  version=$(cd /tmp && apt-get source --print-uris -qq "$package" 2>/dev/null |
    awk -v p="$package" '$2 ~ /\.dsc$/ { v = $2; sub("^" p "_", "", v); sub(/\.dsc$/, "", v); print v }')
  [ -n "$version" ] || { echo "setup-windows: no source package $package" >&2; exit 1; }
  dir=$deps/src/$package-$version
  if [ ! -d "$dir/tree" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$package=$version" >/dev/null 2>"$dir/fetch.log")
    # The tree is the one folder that dpkg-source extracted.
    mv "$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir/tree"
  fi
  echo "$dir/tree"
}
is_built() { [ -f "$deps/stamps/$1" ] && [ "$(cat "$deps/stamps/$1")" = "$recipe $2" ]; }
mark_built() { echo "$recipe $2" >"$deps/stamps/$1"; }
# A fresh copy of a source tree to build in (the in-tree Makefiles build beside the sources).
fresh_build_dir() {
  rm -rf "$deps/build/$1"
  mkdir -p "$deps/build/$1"
  echo "$deps/build/$1"
}

# zlib: Debian ships it for mingw-w64; its static archive is copied so that the prefix holds no
# import library that a consumer could pick instead.
if ! is_built zlib system; then
  cp /usr/$triple/include/zlib.h /usr/$triple/include/zconf.h "$prefix/include/"
  cp /usr/$triple/lib/libz.a "$prefix/lib/"
  mark_built zlib system
fi

src=$(fetch_source xz-utils)
if ! is_built liblzma "$src"; then
  step "building liblzma from $(basename "$(dirname "$src")")"
  b=$(fresh_build_dir liblzma)
  (cd "$b" && "$src/configure" --host=$triple --prefix="$prefix" --disable-shared --enable-static \
    --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links \
    --disable-scripts --disable-doc --disable-nls --enable-threads=vista \
    CC=$triple-gcc-posix >configure.log 2>&1 &&
    make -j"$jobs" >make.log 2>&1 && make install >install.log 2>&1) ||
    { tail -n 30 "$b"/*.log; exit 1; }
  # lzma.h declares its functions as DLL imports unless told that the library is static.
  sed -i 's/^Cflags: .*/& -DLZMA_API_STATIC/' "$prefix/lib/pkgconfig/liblzma.pc"
  mark_built liblzma "$src"
fi

src=$(fetch_source libisal)
if ! is_built isal "$src"; then
  step "building ISA-L from $(basename "$(dirname "$src")")"
  b=$(fresh_build_dir isal)
  cp -a "$src/." "$b/"
  # Its autotools route insists on yasm and drops kernels; Makefile.unx takes nasm.
  (cd "$b" && make -f Makefile.unx -j"$jobs" arch=mingw host_cpu=x86_64 AS=nasm \
    CC=$triple-gcc-posix AR=$triple-ar lib isa-l.h >make.log 2>&1) ||
    { tail -n 30 "$b/make.log"; exit 1; }
  # Makefile.unx has no install rule for this target: the headers go where Debian puts them.
  mkdir -p "$prefix/include/isa-l"
  cp "$b"/include/{crc,crc64,erasure_code,gf_vect_mul,igzip_lib,mem_routines,raid,test,types}.h \
    "$prefix/include/isa-l/"
  cp "$b/isa-l.h" "$prefix/include/"
  cp "$b/bin/isa-l.a" "$prefix/lib/libisal.a"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/libisal.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libisal
Description: Intel(R) Intelligent Storage Acceleration Library
Version: $(basename "$(dirname "$src")" | sed 's/^libisal-//; s/-[^-]*$//')
Libs: -L\${libdir} -lisal
Cflags: -I\${includedir}
PC
  mark_built isal "$src"
fi

src=$(fetch_source bzip2)
if ! is_built bzip2 "$src"; then
  step "building libbz2 from $(basename "$(dirname "$src")")"
  b=$(fresh_build_dir bzip2)
  cp -a "$src/." "$b/"
  (cd "$b" && make -j"$jobs" libbz2.a CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib \
    CFLAGS="-Wall -O2 -D_FILE_OFFSET_BITS=64" >make.log 2>&1) ||
    { tail -n 30 "$b/make.log"; exit 1; }
  cp "$b/bzlib.h" "$prefix/include/"
  cp "$b/libbz2.a" "$prefix/lib/"
  mark_built bzip2 "$src"
fi

# GoogleTest from Debian's googletest package, which ships its sources.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if ! is_built googletest "$gtest_version"; then
  step "building GoogleTest $gtest_version"
  b=$(fresh_build_dir googletest)
  (cmake -S /usr/src/googletest -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON >"$b/configure.log" 2>&1 &&
    cmake --build "$b" -j"$jobs" >"$b/make.log" 2>&1 &&
    cmake --install "$b" >"$b/install.log" 2>&1) ||
    { tail -n 30 "$b"/*.log; exit 1; }
  mark_built googletest "$gtest_version"
fi

step "done; prefix $prefix"
