#!/usr/bin/env python3
"""Gzip members that no common tool writes, for the gzip handler's tests.

Usage: gzip_fixtures.py member FLAGS [bad-hcrc] < data > member.gz
       gzip_fixtures.py damaged KIND > member.gz

Writes one gzip member of standard input with the optional header fields that FLAGS names
(FEXTRA 4, FNAME 8, FCOMMENT 16, FHCRC 2) around deflate data made by zlib; "bad-hcrc" stores a
wrong header CRC. No common tool writes an extra field, a comment and a header CRC, so the header
is put together here around real deflate data.

"damaged" writes a member whose deflate data goes bad after some output: KIND "stored-header"
turns a stored block's header in zlib's deflate data of random bytes into a fixed block's, which
decodes garbage for a while; "distance" is a fixed block of 1000 random literals, then a match
reaching before the start, then more literals.
"""
import random
import struct
import sys
import zlib


def member(data, flags, bad_hcrc):
    header = b'\x1f\x8b\x08' + bytes([flags]) + struct.pack('<I', 1600000000) + b'\x00\x03'
    if flags & 4:
        header += struct.pack('<H', 9) + b'AB\x05\x00hello'
    if flags & 8:
        header += b'name with spaces.txt\x00'
    if flags & 16:
        header += b'a comment\nover two lines\x00'
    if flags & 2:
        header += struct.pack('<H', (zlib.crc32(header) & 0xffff) ^ (1 if bad_hcrc else 0))
    compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
    body = compressor.compress(data) + compressor.flush()
    trailer = struct.pack('<II', zlib.crc32(data), len(data) & 0xffffffff)
    return header + body + trailer


class BitWriter:
    def __init__(self):
        self.bits = []

    def value(self, value, count):  # least significant bit first
        self.bits += [(value >> i) & 1 for i in range(count)]

    def code(self, code, count):  # a Huffman code: most significant bit first
        self.bits += [(code >> i) & 1 for i in range(count - 1, -1, -1)]

    def literal(self, byte):  # the fixed code
        if byte < 144:
            self.code(0x30 + byte, 8)
        else:
            self.code(0x190 + byte - 144, 9)

    def data(self):
        return bytes(sum(bit << i for i, bit in enumerate(self.bits[at:at + 8]))
                     for at in range(0, len(self.bits), 8))


def damaged_body(kind):
    rng = random.Random(24)
    if kind == 'stored-header':
        compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
        body = bytearray(compressor.compress(rng.randbytes(300000)) + compressor.flush())
        position = 0
        while position <= 240000:
            position += 5 + struct.unpack_from('<H', body, position + 1)[0]
        body[position] = 0x1A  # not final, fixed codes
        return bytes(body), 300000
    bits = BitWriter()
    bits.value(1, 1)  # final
    bits.value(1, 2)  # fixed codes
    for _ in range(1000):
        bits.literal(rng.randrange(256))
    bits.code(0xC5, 8)  # length 258
    bits.code(29, 5)  # distance 24577 + 13 extra bits
    bits.value(8191, 13)
    for _ in range(2000):
        bits.literal(rng.randrange(256))
    bits.code(0, 7)  # end of block
    return bits.data(), 3258


def main(argv):
    if len(argv) == 3 and argv[1] == 'damaged':
        body, size = damaged_body(argv[2])
        header = b'\x1f\x8b\x08\x00' + struct.pack('<I', 1600000000) + b'\x00\x03'
        sys.stdout.buffer.write(header + body + struct.pack('<II', 0, size))
        return 0
    if len(argv) < 3 or argv[1] != 'member':
        sys.stderr.write(__doc__)
        return 2
    bad_hcrc = len(argv) > 3 and argv[3] == 'bad-hcrc'
    sys.stdout.buffer.write(member(sys.stdin.buffer.read(), int(argv[2]), bad_hcrc))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
