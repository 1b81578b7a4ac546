#!/usr/bin/env python3
"""Gzip members that no common tool writes, for the gzip handler's tests.

Usage: gzip_fixtures.py member FLAGS [bad-hcrc] < data > member.gz

Writes one gzip member of standard input with the optional header fields that FLAGS names
(FEXTRA 4, FNAME 8, FCOMMENT 16, FHCRC 2) around deflate data made by zlib; "bad-hcrc" stores a
wrong header CRC. No common tool writes an extra field, a comment and a header CRC, so the header
is put together here around real deflate data.
"""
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


def main(argv):
    if len(argv) < 3 or argv[1] != 'member':
        sys.stderr.write(__doc__)
        return 2
    bad_hcrc = len(argv) > 3 and argv[3] == 'bad-hcrc'
    sys.stdout.buffer.write(member(sys.stdin.buffer.read(), int(argv[2]), bad_hcrc))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
