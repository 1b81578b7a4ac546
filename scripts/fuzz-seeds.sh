#!/usr/bin/env bash
# Makes the fuzz targets' seed corpora with the real tools: scripts/fuzz-seeds.sh FOLDER
# (FOLDER/<target>/ for each target). memory_entry inputs start with a byte that picks the
# format (odd: xz, even: gzip); zip_handler inputs start with an options byte.
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"/{memory_entry,zip_handler,path_syntax,wide_string,parallel_inflate}
python3 - "$work" <<'PY'
import os, random, sys
w = sys.argv[1]
random.seed(7)
words = [b"archive ", b"stream ", b"folder\n", b"0123456789", b"\x00\x01\xff"]
with open(os.path.join(w, "data.bin"), "wb") as f:
    f.write(b"".join(random.choice(words) for _ in range(600)))
open(os.path.join(w, "empty.bin"), "wb").close()
os.makedirs(os.path.join(w, "tree", "sub"), exist_ok=True)
open(os.path.join(w, "tree", "a.txt"), "w").write("alpha\n" * 40)
open(os.path.join(w, "tree", "sub", "b.txt"), "w").write("beta\n")
PY
prefix() { { printf "$1"; cat "$2"; } > "$3"; }
i=0
for opts in "-0" "-6" "-9e" "--check=none" "--check=crc32" "--check=sha256" "--block-size=512"; do
  xz $opts -c "$work/data.bin" > "$work/d.xz"; prefix '\001' "$work/d.xz" "$out/memory_entry/xz$i"
  i=$((i + 1))
done
xz -c "$work/empty.bin" > "$work/e.xz"; prefix '\001' "$work/e.xz" "$out/memory_entry/xz-empty"
cat "$work/d.xz" "$work/e.xz" > "$work/cat.xz"; prefix '\001' "$work/cat.xz" "$out/memory_entry/xz-cat"
gzip -c "$work/data.bin" > "$work/d.gz"; prefix '\000' "$work/d.gz" "$out/memory_entry/gz"
gzip -c -n "$work/empty.bin" > "$work/e.gz"; prefix '\000' "$work/e.gz" "$out/memory_entry/gz-empty"
cat "$work/d.gz" "$work/e.gz" > "$work/cat.gz"; prefix '\000' "$work/cat.gz" "$out/memory_entry/gz-cat"
pigz -c "$work/data.bin" > "$work/p.gz"; prefix '\000' "$work/p.gz" "$out/memory_entry/pigz"
(cd "$work/tree" && zip -q -r ../plain.zip . && zip -q -0 -r ../stored.zip . &&
  zip -q -P secret -r ../crypt.zip . && ln -s a.txt link && zip -q -y ../link.zip link a.txt)
python3 - "$work" <<'PY'
import sys, zipfile, os
w = sys.argv[1]
for name, method in (("bz2", zipfile.ZIP_BZIP2), ("lzma", zipfile.ZIP_LZMA)):
    with zipfile.ZipFile(os.path.join(w, name + ".zip"), "w", method) as z:
        z.writestr("x/é.txt", "text " * 50)
with zipfile.ZipFile(os.path.join(w, "z64.zip"), "w") as z:
    with z.open("big.txt", "w", force_zip64=True) as f:
        f.write(b"zip64 " * 100)
PY
for z in plain stored crypt link bz2 lzma z64; do
  prefix '\000' "$work/$z.zip" "$out/zip_handler/$z"
  prefix '\021' "$work/$z.zip" "$out/zip_handler/$z-password-smallreads"
done
{ head -c 300 /dev/urandom; cat "$work/plain.zip"; } > "$work/sfx.zip"
prefix '\000' "$work/sfx.zip" "$out/zip_handler/sfx"
for p in 'C:\dir\file.txt' 'c:/' '\\server\share\dir' '\\?\UNC\server\share\x' '\\.\COM1' \
         '\\?\C:\' 'a\b/c' 'file:stream:$DATA' 'C::s' '//srv/sh'; do
  printf '%s' "$p" | iconv -f UTF-8 -t UTF-16LE > "$out/path_syntax/$(printf '%s' "$p" | md5sum | cut -c1-8)"
done
head -c 256 /dev/urandom > "$out/wide_string/random"
printf '\000a\000b\001\001\012\001\002\003ABC\011\040\000' > "$out/wide_string/ops"
# parallel_inflate: options byte (chunk size, raw or to be compressed, damage), then a level and
# strategy byte and the data; or raw deflate data made by gzip and zlib.
i=0
for opts in '\000\006' '\001\011' '\002\024' '\003\035' '\000\047' '\011\006'; do
  prefix "$opts" "$work/data.bin" "$out/parallel_inflate/zlib$i"
  i=$((i + 1))
done
python3 - "$work" "$out/parallel_inflate" <<'PY'
import sys, zlib, os
data = open(os.path.join(sys.argv[1], "data.bin"), "rb").read()
for level in (0, 1, 6, 9):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    open(os.path.join(sys.argv[2], "raw%d" % level), "wb").write(b"\x05" + c.compress(data) + c.flush())
PY
