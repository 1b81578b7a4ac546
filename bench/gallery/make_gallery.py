#!/usr/bin/env python3
"""Makes the parallel-engine gallery's inputs in WORK (skipping what is already there): valid
files of the kinds that real tools write and that have made parallel decoders slow or greedy.

bgzf.gz            bgzip (BGZF, 64 KiB members) of a 200 MB text-like file
members.gz         1000 gzip members of 64 KiB each
disk-pigz9.gz      a disk image (512 MiB of zeros, then 64 MiB of random bytes) by pigz -9
disk-igzip1.gz     the same image by igzip -1
fixed.gz           zlib's fixed-Huffman blocks (Z_FIXED) over 30 MB of text: 18 MB of long blocks
fixed-32k.gz       fixed-Huffman blocks whose matches all reach back 32768 bytes (18 MB)
stored-padding.gz  stored blocks whose padding bits after the block header are set
dynamic-1g.gz      one dynamic block that expands 1 MiB to 1 GiB of zeros
blocks.xz          xz -6 with 4 MiB blocks over 64 MB of text (multi-block, threaded decoding)
small-files.zip    20,000 small files, deflated, one entry's data damaged (small-files/ holds
                   the sources; damaged.txt names the damaged entry)
"""
import gzip
import os
import random
import struct
import subprocess
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "files"))
from make_bench_data import corpus  # noqa: E402

MIB = 1 << 20


class BitWriter:
    """Deflate's bit order: values LSB first, Huffman codes MSB first."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.bits = 0

    def put(self, value, count):
        self.acc |= value << self.bits
        self.bits += count
        while self.bits >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.bits -= 8

    def code(self, code, length):
        self.put(int(format(code, "0%db" % length)[::-1], 2), length)

    def align(self, ones=False):
        if self.bits:
            self.put((1 << (8 - self.bits)) - 1 if ones else 0, 8 - self.bits)

    def bytes(self):
        self.align()
        return bytes(self.out)


def reversed_code(code, length):
    return int(format(code, "0%db" % length)[::-1], 2)


# Fixed-Huffman literal codes, bit-reversed for the LSB-first stream: (value, length).
FIXED_LITERALS = [(reversed_code(0x30 + b, 8), 8) if b < 144 else
                  (reversed_code(0x190 + b - 144, 9), 9) for b in range(256)]


def gzip_wrap(deflate, data_crc, size):
    header = b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03"
    return header + deflate + struct.pack("<II", data_crc, size & 0xFFFFFFFF)


def make_fixed_32k(path, rng):
    """Fixed-Huffman blocks of 1.5 MB of output each: 64 random literals, then a match of 258
    bytes at distance 32768, over and over, after a first 32 KiB of literals. About 18 MB of
    deflate data, so that it is long enough for the parallel inflate."""
    data = bytearray(rng.randbytes(32768))
    match = (reversed_code(0xC5, 8), 8)  # length code 285: 258 bytes
    distance = (reversed_code(29, 5) | (8191 << 5), 18)  # code 29 + 8191 = 32768
    w = BitWriter()
    w.put(0b010, 3)  # not final, fixed
    for b in data:
        w.put(*FIXED_LITERALS[b])
    units = 250000
    for unit in range(units):
        literals = rng.randbytes(64)
        for b in literals:
            w.put(*FIXED_LITERALS[b])
        data += literals
        w.put(*match)
        w.put(*distance)
        data += data[-32768:-32768 + 258]
        if unit % 4600 == 4599 or unit == units - 1:
            w.put(0, 7)  # end of block
            w.put(0b011 if unit == units - 1 else 0b010, 3)
    w.put(0, 7)  # the final block is empty
    with open(path, "wb") as f:
        f.write(gzip_wrap(w.bytes(), zlib.crc32(data), len(data)))


def make_stored_padding(path, data):
    """Stored blocks of 65535 bytes; the bits after each 3-bit header are ones."""
    out = bytearray()
    for start in range(0, len(data), 65535):
        piece = data[start:start + 65535]
        final = start + 65535 >= len(data)
        out.append((1 if final else 0) | 0xF8)  # BFINAL, BTYPE 00, five padding bits set
        out += struct.pack("<HH", len(piece), len(piece) ^ 0xFFFF)
        out += piece
    with open(path, "wb") as f:
        f.write(gzip_wrap(bytes(out), zlib.crc32(data), len(data)))


def make_dynamic_1g(path):
    """One dynamic block: literal 0, then matches of 258 at distance 1 (two bits each), to 1 GiB."""
    matches = ((1 << 30) - 1) // 258
    w = BitWriter()
    w.put(1, 1)  # BFINAL
    w.put(2, 2)  # dynamic
    w.put(286 - 257, 5)  # HLIT: literal/length codes 0..285
    w.put(0, 5)  # HDIST: one distance code
    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
    cl_lengths = {18: 1, 1: 2, 2: 2}
    w.put(18 - 4, 4)  # HCLEN: the first 18 of the order (up to symbol 1)
    for symbol in order[:18]:
        w.put(cl_lengths.get(symbol, 0), 3)
    cl_codes = {18: (0, 1), 1: (2, 2), 2: (3, 2)}

    def zeros(count):
        while count > 0:
            run = min(count, 138)
            w.code(*cl_codes[18])
            w.put(run - 11, 7)
            count -= run

    w.code(*cl_codes[2])  # literal 0: 2 bits
    zeros(255)
    w.code(*cl_codes[2])  # end of block: 2 bits
    zeros(28)
    w.code(*cl_codes[1])  # length 285: 1 bit
    w.code(*cl_codes[1])  # distance code 0: 1 bit
    w.code(2, 2)  # literal 0
    # Each match is length 285 (code 0) and distance 1 (code 0): two zero bits.
    bits = matches * 2
    while w.bits % 8 != 0 and bits > 0:
        w.put(0, 1)
        bits -= 1
    w.out += bytes(bits // 8)
    for _ in range(bits % 8):
        w.put(0, 1)
    w.code(3, 2)  # end of block
    size = 1 + matches * 258
    crc = 0
    zero_chunk = bytes(64 * MIB)
    left = size
    while left > 0:
        piece = zero_chunk[: min(left, len(zero_chunk))]
        crc = zlib.crc32(piece, crc)
        left -= len(piece)
    with open(path, "wb") as f:
        f.write(gzip_wrap(w.bytes(), crc, size))


def make_small_files(work, rng):
    root = os.path.join(work, "small-files")
    pool = corpus(rng, 4 * MIB)
    names = []
    with zipfile.ZipFile(os.path.join(work, "small-files.zip.tmp"), "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(20000):
            name = "d%03d/f%05d.txt" % (i // 100, i)
            start = rng.randrange(len(pool) - 8192)
            data = pool[start:start + rng.randint(200, 6000)]
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
            z.writestr(name, data)
            names.append(name)
    raw = bytearray(open(os.path.join(work, "small-files.zip.tmp"), "rb").read())
    z = zipfile.ZipFile(os.path.join(work, "small-files.zip.tmp"))
    victim = z.getinfo(names[12345])
    n, e = struct.unpack_from("<HH", raw, victim.header_offset + 26)
    data_at = victim.header_offset + 30 + n + e
    raw[data_at + victim.compress_size // 2] ^= 0xFF
    with open(os.path.join(work, "small-files.zip"), "wb") as f:
        f.write(raw)
    os.remove(os.path.join(work, "small-files.zip.tmp"))
    with open(os.path.join(work, "damaged.txt"), "w") as f:
        f.write(names[12345] + "\n")


def run(command, **kwargs):
    subprocess.run(command, shell=True, check=True, **kwargs)


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    rng = random.Random(2027)

    def missing(name):
        return not os.path.exists(os.path.join(work, name))

    def at(name):
        return os.path.join(work, name)

    if missing("text-200m.bin"):
        with open(at("text-200m.bin"), "wb") as f:
            f.write(corpus(rng, 200 * 1000 * 1000))
    text = None
    if missing("bgzf.gz"):
        run("bgzip -c '%s' > '%s'" % (at("text-200m.bin"), at("bgzf.gz")))
    if missing("members.gz"):
        text = text or open(at("text-200m.bin"), "rb").read(64 * MIB)
        with open(at("members.gz"), "wb") as f:
            for i in range(1000):
                f.write(gzip.compress(text[i * 65536:(i + 1) * 65536], 6, mtime=0))
    if missing("disk-pigz9.gz") or missing("disk-igzip1.gz"):
        with open(at("disk.img"), "wb") as f:
            zeros = bytes(MIB)
            for _ in range(512):
                f.write(zeros)
            f.write(rng.randbytes(64 * MIB))
        run("pigz -9 -c '%s' > '%s'" % (at("disk.img"), at("disk-pigz9.gz")))
        run("igzip -1 -c '%s' > '%s'" % (at("disk.img"), at("disk-igzip1.gz")))
        os.remove(at("disk.img"))
    if missing("fixed.gz"):
        text = open(at("text-200m.bin"), "rb").read(64 * MIB)
        c = zlib.compressobj(6, zlib.DEFLATED, 31, 9, zlib.Z_FIXED)
        with open(at("fixed.gz"), "wb") as f:
            f.write(c.compress(text[:30 * 1000 * 1000]) + c.flush())
    if missing("fixed-32k.gz"):
        make_fixed_32k(at("fixed-32k.gz"), rng)
    if missing("stored-padding.gz"):
        text = text or open(at("text-200m.bin"), "rb").read(64 * MIB)
        make_stored_padding(at("stored-padding.gz"), text)
    if missing("dynamic-1g.gz"):
        make_dynamic_1g(at("dynamic-1g.gz"))
    if missing("blocks.xz"):
        run("head -c %d '%s' | xz -6 -T4 --block-size=4MiB -c > '%s'"
            % (64 * MIB, at("text-200m.bin"), at("blocks.xz")))
    if missing("small-files.zip"):
        make_small_files(work, rng)


if __name__ == "__main__":
    main()
