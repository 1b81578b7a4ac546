#!/usr/bin/env python3
"""Writes crafted hostile archives into a folder: make_hostile.py FOLDER

Each file claims something that no honest archive claims; the library must refuse it or get
through it in bounded memory, never trusting the claim for an allocation.
"""
import os
import struct
import sys
import zlib


def local_header(name, method, crc, csize, usize, flags=0):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0x21, crc, csize, usize,
                       len(name), 0) + name


def central_header(name, method, crc, csize, usize, offset, flags=0, extra=b""):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 20, flags, method, 0, 0x21, crc,
                       csize, usize, len(name), len(extra), 0, 0, 0, 0o100644 << 16,
                       offset) + name + extra


def eocd(entries, cd_size, cd_offset):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, entries, entries, cd_size, cd_offset, 0)


def zip64_tail(entries, cd_size, cd_offset, record_offset):
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, entries, entries, cd_size,
                         cd_offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, record_offset, 1)
    return record + locator + eocd(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)


def one_entry_zip(data=b"hello\n"):
    name = b"a.txt"
    crc = zlib.crc32(data)
    local = local_header(name, 0, crc, len(data), len(data)) + data
    central = central_header(name, 0, crc, len(data), len(data), 0)
    return local, central


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    local, central = one_entry_zip()

    # A directory that claims 65535 entries but holds one.
    write(folder, "zip-claims-65535-entries.zip",
          local + central + eocd(0xFFFF, len(central), len(local)))
    # ZIP64 records that claim 2^32 - 1 and 2^64 - 1 entries for a one-entry directory.
    for label, count in (("2^32-1", 2**32 - 1), ("2^64-1", 2**64 - 1)):
        body = local + central
        write(folder, "zip64-claims-%s-entries.zip" % label,
              body + zip64_tail(count, len(central), len(local), len(body)))
    # A directory whose size and offset point far beyond the file.
    write(folder, "zip-directory-beyond-file.zip",
          local + central + eocd(1, 0x7FFFFFF0, 0x10))
    body = local + central
    write(folder, "zip64-directory-beyond-file.zip",
          body + zip64_tail(1, 2**62, 2**62, len(body)))
    # An entry whose sizes claim 4 GiB - 16 of data in a file of a few hundred bytes.
    name = b"huge.bin"
    huge_local = local_header(name, 0, 0, 0xFFFFFFF0, 0xFFFFFFF0) + b"x" * 64
    huge_central = central_header(name, 0, 0, 0xFFFFFFF0, 0xFFFFFFF0, 0)
    write(folder, "zip-entry-sizes-beyond-file.zip",
          huge_local + huge_central + eocd(1, len(huge_central), len(huge_local)))
    # The same claim as deflate data, which inflates to nothing.
    deflated = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = deflated.compress(b"abc") + deflated.flush()
    d_local = local_header(name, 8, zlib.crc32(b"abc"), 0xFFFFFFF0, 0xFFFFFFF0) + stream
    d_central = central_header(name, 8, zlib.crc32(b"abc"), 0xFFFFFFF0, 0xFFFFFFF0, 0)
    write(folder, "zip-deflate-sizes-beyond-file.zip",
          d_local + d_central + eocd(1, len(d_central), len(d_local)))
    # A ZIP64 extra field that claims 2^64 - 1 bytes.
    z64_extra = struct.pack("<HHQQ", 0x0001, 16, 2**64 - 1, 2**64 - 1)
    z_local = local_header(name, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF) + b"y" * 32
    z_central = central_header(name, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, extra=z64_extra)
    write(folder, "zip64-entry-sizes-2^64-1.zip",
          z_local + z_central + eocd(1, len(z_central), len(z_local)))

    # Entries that each state 4 KiB but inflate to 32 MiB of zeros (32 KiB of deflate data), the
    # size of what is decoded ahead of the host.
    zeros = bytes(32 << 20)
    deflated = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = deflated.compress(zeros) + deflated.flush()
    body, centrals = b"", b""
    for i in range(32):
        entry_name = b"liar%02d.bin" % i
        centrals += central_header(entry_name, 8, 0, len(stream), 4096, len(body))
        body += local_header(entry_name, 8, 0, len(stream), 4096) + stream
    write(folder, "zip-deflate-entries-inflate-past-their-size.zip",
          body + centrals + eocd(32, len(centrals), len(body)))
    # 100,000 empty deflated entries in 100 folders.
    empty = b"\x03\x00"
    body, centrals = bytearray(), bytearray()
    for i in range(100000):
        entry_name = b"d%02d/e%06d" % (i % 100, i)
        centrals += central_header(entry_name, 8, 0, len(empty), 0, len(body))
        body += local_header(entry_name, 8, 0, len(empty), 0) + empty
    write(folder, "zip-100000-empty-entries.zip",
          bytes(body) + bytes(centrals) +
          zip64_tail(100000, len(centrals), len(body), len(body) + len(centrals)))

    # gzip: a trailer that claims 4 GiB - 1 bytes for a few bytes of data.
    gz = bytearray(gzip_bytes(b"small"))
    gz[-4:] = struct.pack("<I", 0xFFFFFFFF)
    write(folder, "gzip-isize-claims-4GiB.gz", bytes(gz))

    # xz: an index that claims 2^63 - 1 bytes of output, and one that claims 2^63 - 1 records.
    write(folder, "xz-index-claims-2^63-1-bytes.xz", xz_with_index(b"small", size=2**63 - 1))
    write(folder, "xz-index-claims-2^63-1-records.xz", xz_with_index(b"small", records=2**63 - 1))


def varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def read_varint(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def xz_with_index(data, size=None, records=None):
    """A one-block xz file of `data` whose index is rewritten to claim `size` bytes of output
    or `records` blocks, with every CRC made right again so that only the claim is wrong."""
    import lzma
    xz = lzma.compress(data, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32)
    footer = xz[-12:]
    backward = (struct.unpack("<I", footer[4:8])[0] + 1) * 4
    index = xz[-12 - backward:-12]
    count, at = read_varint(index, 1)
    unpadded, at = read_varint(index, at)
    uncompressed, at = read_varint(index, at)
    body = b"\x00" + varint(records if records is not None else count) + varint(unpadded) + \
        varint(size if size is not None else uncompressed)
    body += b"\x00" * (-len(body) % 4)
    body += struct.pack("<I", zlib.crc32(body))
    fields = struct.pack("<I", len(body) // 4 - 1) + footer[8:10]
    new_footer = struct.pack("<I", zlib.crc32(fields)) + fields + b"YZ"
    return xz[:-12 - backward] + body + new_footer


def gzip_bytes(data):
    import gzip
    return gzip.compress(data, mtime=0)


if __name__ == "__main__":
    main()
