#!/usr/bin/env python3
"""Makes the zip archives of the zip handler's tests with python's zipfile (and byte patches
for what zipfile cannot write). Usage: zip_fixtures.py KIND OUTPUT [INPUT_DIR]."""
import io
import os
import random
import struct
import sys
import zipfile
import zlib
import lzma

LOCAL = b'PK\x03\x04'
CENTRAL = b'PK\x01\x02'


def entry_offsets(data):
    """(local header offset, central header offset) of every entry, in directory order."""
    eocd = data.rindex(b'PK\x05\x06')
    count, _, cd_offset = struct.unpack_from('<HII', data, eocd + 10)
    if count == 0xFFFF or cd_offset == 0xFFFFFFFF:
        loc = data.rindex(b'PK\x06\x07')
        rec = struct.unpack_from('<Q', data, loc + 8)[0]
        count, _, cd_offset = struct.unpack_from('<QQQ', data, rec + 32)
    result, pos = [], cd_offset
    for _ in range(count):
        assert data[pos:pos + 4] == CENTRAL
        n, m, k = struct.unpack_from('<HHH', data, pos + 28)
        local = struct.unpack_from('<I', data, pos + 42)[0]
        result.append((local, pos))
        pos += 46 + n + m + k
    return result


def patch(data, index, method=None, crc=None, usize=None, flags=None, external=None):
    """Rewrites fields of entry `index` in both its local and its central header (the external
    attributes only in the central one)."""
    data = bytearray(data)
    local, central = entry_offsets(bytes(data))[index]
    if external is not None:
        struct.pack_into('<I', data, central + 38, external)
    for value, lo, co, fmt in ((method, 8, 10, '<H'), (crc, 14, 16, '<I'),
                               (usize, 22, 24, '<I'), (flags, 6, 8, '<H')):
        if value is not None:
            struct.pack_into(fmt, data, local + lo, value)
            struct.pack_into(fmt, data, central + co, value)
    return bytes(data)


def read_inputs(folder):
    return [(name, open(os.path.join(folder, name), 'rb').read())
            for name in sorted(os.listdir(folder))]


def to_zip64(data):
    """The same entries with every size and offset in ZIP64 extra fields and end records."""
    src = zipfile.ZipFile(io.BytesIO(data))
    out, centrals = io.BytesIO(), []
    for info, (local, _) in zip(src.infolist(), entry_offsets(data)):
        n, m = struct.unpack_from('<HH', data, local + 26)
        raw = data[local + 30 + n + m: local + 30 + n + m + info.compress_size]
        name = data[local + 30: local + 30 + n]
        flags = info.flag_bits & ~0x08
        dt = info.date_time
        dostime = (dt[3] << 11) | (dt[4] << 5) | (dt[5] // 2)
        dosdate = ((dt[0] - 1980) << 9) | (dt[1] << 5) | dt[2]
        offset = out.tell()
        extra = struct.pack('<HHQQ', 1, 16, info.file_size, info.compress_size)
        out.write(struct.pack('<4sHHHHHIIIHH', LOCAL, 45, flags, info.compress_type, dostime,
                              dosdate, info.CRC, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra)))
        out.write(name + extra + raw)
        cextra = struct.pack('<HHQQQ', 1, 24, info.file_size, info.compress_size, offset)
        centrals.append(struct.pack('<4sHHHHHHIIIHHHHHII', CENTRAL, (3 << 8) | 45, 45, flags,
                                    info.compress_type, dostime, dosdate, info.CRC, 0xFFFFFFFF,
                                    0xFFFFFFFF, len(name), len(cextra), 0, 0, 0,
                                    info.external_attr, 0xFFFFFFFF) + name + cextra)
    cd_offset = out.tell()
    for c in centrals:
        out.write(c)
    cd_size = out.tell() - cd_offset
    eocd64 = out.tell()
    count = len(centrals)
    out.write(struct.pack('<4sQHHIIQQQQ', b'PK\x06\x06', 44, 45, 45, 0, 0, count, count,
                          cd_size, cd_offset))
    out.write(struct.pack('<4sIQI', b'PK\x06\x07', 0, eocd64, 1))
    out.write(struct.pack('<4sHHHHIIH', b'PK\x05\x06', 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF,
                          0xFFFFFFFF, 0))
    return out.getvalue()


def make_methods(inputs):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for name, content in inputs:
            for label, method in (('stored', zipfile.ZIP_STORED),
                                  ('deflated', zipfile.ZIP_DEFLATED),
                                  ('bzip2', zipfile.ZIP_BZIP2), ('lzma', zipfile.ZIP_LZMA)):
                z.writestr(zipfile.ZipInfo(label + '/' + name, (2020, 5, 17, 10, 20, 30)),
                           content, compress_type=method)
    return buf.getvalue()


def make_xz(inputs):
    """Method 95: stored entries whose data is an xz stream, then relabelled."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for name, content in inputs:
            z.writestr('xz/' + name, lzma.compress(content, format=lzma.FORMAT_XZ))
    data = buf.getvalue()
    for index, (_, content) in enumerate(inputs):
        data = patch(data, index, method=95, crc=zlib.crc32(content), usize=len(content))
    return data


def make_descriptors(inputs):
    """Written to an unseekable stream, so every entry has a data descriptor (flag bit 3)."""
    class Unseekable(io.RawIOBase):
        def __init__(self):
            self.chunks = []

        def writable(self):
            return True

        def write(self, b):
            self.chunks.append(bytes(b))
            return len(b)

    sink = Unseekable()
    with zipfile.ZipFile(sink, 'w', compression=zipfile.ZIP_DEFLATED) as z:
        for name, content in inputs:
            with z.open(name, 'w') as f:
                f.write(content)
    return b''.join(sink.chunks)


def make_force_zip64(inputs):
    """ZIP64 local headers from zipfile's force_zip64."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', compression=zipfile.ZIP_DEFLATED) as z:
        for name, content in inputs:
            with z.open(name, 'w', force_zip64=True) as f:
                f.write(content)
    return buf.getvalue()


def unicode_path_extra(raw_name, text, crc=None):
    payload = struct.pack('<BI', 1, zlib.crc32(raw_name) if crc is None else crc)
    payload += text.encode('utf-8')
    return struct.pack('<HH', 0x7075, len(payload)) + payload


def make_names():
    """Names in each encoding that a reader must tell apart (see the test's table)."""
    buf = io.BytesIO()
    entries = []
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr('plain.txt', b'0')                   # ASCII
        z.writestr('flagged-\u00e9\u4e2d.txt', b'1')    # zipfile sets the UTF-8 flag
        z.writestr('RAWUTF8-AA.txt', b'2')              # becomes unflagged UTF-8
        z.writestr('RAW437-A.txt', b'3')                # becomes cp437 bytes
        info = zipfile.ZipInfo('UPATH437.txt')          # cp437 bytes with a Unicode path field
        info.extra = unicode_path_extra(b'UPATH437.txt'.replace(b'UPATH437', b'up\x81\x82\x83ath'),
                                        'unicode-\u00f1and\u00fa.txt')
        z.writestr(info, b'4')
        info = zipfile.ZipInfo('STALE437.txt')          # a Unicode path field for another name
        info.extra = unicode_path_extra(b'other', 'stale.txt')
        z.writestr(info, b'5')
    data = buf.getvalue()
    data = data.replace(b'RAWUTF8-AA', 'na\u00efve-\u00e4x'.encode('utf-8'))
    data = data.replace(b'RAW437-A', b'RAW437-\x94')
    data = data.replace(b'UPATH437', b'up\x81\x82\x83ath')
    data = data.replace(b'STALE437', b'stale\x9b\x9c\x9d')
    return data


def make_times():
    """An NTFS time field (exact FILETIME) and an extended timestamp (Unix seconds)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        info = zipfile.ZipInfo('ntfs.txt', (1999, 1, 1, 0, 0, 0))
        ntfs = struct.pack('<IHHQQQ', 0, 1, 24, 132000000001234567, 0, 0)
        info.extra = struct.pack('<HH', 0x000A, len(ntfs)) + ntfs
        z.writestr(info, b'n')
        info = zipfile.ZipInfo('ut.txt', (1999, 1, 1, 0, 0, 0))
        info.extra = struct.pack('<HHBi', 0x5455, 5, 1, 1600000000)
        z.writestr(info, b'u')
        z.writestr(zipfile.ZipInfo('dos.txt', (2021, 7, 4, 13, 14, 16)), b'd')
    return buf.getvalue()


def make_comment(inputs):
    """An archive comment that holds a record signature of its own, which must not win."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', compression=zipfile.ZIP_DEFLATED) as z:
        for name, content in inputs:
            z.writestr(name, content)
        z.comment = b'note PK\x05\x06' + bytes(18) + b' end'
    return buf.getvalue()


def make_attributes():
    """Entries made on DOS (host 0) and on Unix (host 3), folders by name and by attribute, a
    symbolic link and a Unix entry without a mode (see the test's table)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for name, host, external in (('ro.txt', 0, 0x01), ('dosdir/', 0, 0x10),
                                     ('dirbit', 0, 0x10), ('unix.txt', 3, 0o100644 << 16),
                                     ('nomode.txt', 3, 0), ('link', 3, 0o120777 << 16),
                                     ('unixdir/', 3, (0o40755 << 16) | 0x10)):
            info = zipfile.ZipInfo(name)
            info.create_system = host
            info.external_attr = external
            z.writestr(info, b'' if name.endswith('/') or name == 'dirbit' else b'target')
    # zipfile gives an entry without attributes the mode 0600; this one has none.
    return patch(buf.getvalue(), 4, external=0)


def data_offset(data, index):
    local, _ = entry_offsets(data)[index]
    n, m = struct.unpack_from('<HH', data, local + 26)
    return local + 30 + n + m


def read_vli(data, pos):
    value, shift = 0, 0
    while True:
        byte = data[pos]
        value |= (byte & 0x7F) << shift
        pos += 1
        if byte < 0x80:
            return value, pos
        shift += 7


def make_big_dictionaries(inputs):
    """Streams that claim dictionaries of up to 4 GiB (see the test's table)."""
    name, content = inputs[0]
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr('lzma-4g-dict', content, compress_type=zipfile.ZIP_LZMA)
        z.writestr('lzma-4g-dict-3g-size', content, compress_type=zipfile.ZIP_LZMA)
        z.writestr('xz-2g-dict', lzma.compress(content, format=lzma.FORMAT_XZ))
    data = patch(buf.getvalue(), 2, method=95, crc=zlib.crc32(content), usize=len(content))
    data = bytearray(data)
    for index in (0, 1):  # the dictionary size follows version, size and lc/lp/pb
        struct.pack_into('<I', data, data_offset(bytes(data), index) + 5, 0xFFFFFFFF)
    data = bytearray(patch(bytes(data), 1, usize=0xF0000000))
    # xz: the block header after the 12-byte stream header holds the LZMA2 dictionary byte.
    start = data_offset(bytes(data), 2) + 12
    flags = data[start + 1]
    pos = start + 2
    for bit in (0x40, 0x80):
        if flags & bit:
            _, pos = read_vli(data, pos)
    filter_id, pos = read_vli(data, pos)
    props_size, pos = read_vli(data, pos)
    assert filter_id == 0x21 and props_size == 1
    data[pos] = 38  # 2 GiB
    header_end = start + (data[start] + 1) * 4 - 4
    struct.pack_into('<I', data, header_end, zlib.crc32(bytes(data[start:header_end])))
    return bytes(data)


def make_many(count):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for i in range(count):
            z.writestr('f%06d' % i, b'%d' % i)
    return buf.getvalue()


def make_mixed_tree():
    """Many entries of every kind that the handler decodes ahead or streams: stored and
    deflated files from empty to larger than it decodes ahead, folders, bzip2, an entry that
    inflates beyond its stated size and one whose CRC is wrong."""
    rng = random.Random(17)
    words = [b'alpha', b'beta', b'gamma', b'delta', b'epsilon', b'zeta', b'eta', b'theta']
    corpus = b' '.join(rng.choice(words) for _ in range(60000))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for i in range(400):
            size = rng.choice([0, 1, 100, 5000, 20000, 100000])
            if i % 200 == 5:
                size = 5 << 20  # beyond what is decoded ahead: streamed
            start = rng.randrange(len(corpus) // 2)
            text = (corpus[start:] * (size // (len(corpus) - start) + 1))[:size]
            if i % 3 == 0:
                text = rng.randbytes(size // 4) + text[size // 4:]
            if i % 50 == 0:
                z.writestr('folder%03d/' % i, b'')
            method = [zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED,
                      zipfile.ZIP_BZIP2 if i % 40 == 7 else zipfile.ZIP_DEFLATED][i % 4]
            z.writestr(zipfile.ZipInfo('folder%03d/f%04d' % (i - i % 50, i)), text,
                       compress_type=method)
    data = buf.getvalue()
    offsets = entry_offsets(data)
    sizes = {}
    for index, (local, central) in enumerate(offsets):
        sizes[index] = struct.unpack_from('<I', data, central + 24)[0]
    liar = next(i for i in range(10, len(offsets)) if sizes[i] > 1000 and
                struct.unpack_from('<H', data, offsets[i][1] + 10)[0] == 8)
    data = patch(data, liar, usize=sizes[liar] // 2)
    data = patch(data, liar + 3, crc=0x12345678)
    return data


def make_truncated_entry(data):
    """The last entry's data cut in half, the directory kept (and its offset fixed)."""
    last_local, _ = entry_offsets(data)[-1]
    eocd = data.rindex(b'PK\x05\x06')
    cd_offset = struct.unpack_from('<I', data, eocd + 16)[0]
    cut = last_local + 30 + (cd_offset - last_local - 30) // 2
    out = bytearray(data[:cut] + data[cd_offset:])
    struct.pack_into('<I', out, len(out) - (len(data) - eocd) + 16, cut)
    return bytes(out)


def local_header(name, method, crc, csize, usize):
    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, method, 0, 0x21, crc, csize, usize,
                       len(name), 0) + name


def central_header(name, method, crc, csize, usize, offset):
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, method, 0, 0x21, crc, csize,
                       usize, len(name), 0, 0, 0, 0, 0, offset) + name


def end_record(count, cd_size, cd_offset):
    return struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, cd_size, cd_offset, 0)


def make_overlapping(copies, zeros):
    """The "overlapping files" zip bomb: one deflated blob of `zeros` zero bytes that `copies`
    directory entries all name; then a stored entry 'outer' whose data holds the whole of the
    stored entry 'inner', its local header included."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    blob = compressor.compress(bytes(zeros)) + compressor.flush()
    crc = zlib.crc32(bytes(zeros))
    body = local_header(b'bomb0', 8, crc, len(blob), zeros) + blob
    centrals = [central_header(b'bomb%d' % i, 8, crc, len(blob), zeros, 0)
                for i in range(copies)]
    inner_data = b'inner text'
    inner = local_header(b'inner', 0, zlib.crc32(inner_data), len(inner_data),
                         len(inner_data)) + inner_data
    outer_offset = len(body)
    outer = local_header(b'outer', 0, zlib.crc32(inner), len(inner), len(inner))
    body += outer + inner
    centrals.append(central_header(b'outer', 0, zlib.crc32(inner), len(inner), len(inner),
                                   outer_offset))
    centrals.append(central_header(b'inner', 0, zlib.crc32(inner_data), len(inner_data),
                                   len(inner_data), outer_offset + len(outer)))
    directory = b''.join(centrals)
    return body + directory + end_record(len(centrals), len(directory), len(body))


def make_damaged_stored_headers():
    """Copies of one deflated entry of random bytes (zlib writes it as stored blocks), each with
    one block header past the first 240,000 bytes of data turned into another block type: the
    decoder then meets garbage that it decodes for a while and rejects."""
    payload = random.Random(24).randbytes(300000)
    variants = [(block, kind) for block in range(4) for kind in (0x02, 0x03, 0x1A, 0x23)]
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('sound', payload)
        for block, kind in variants:
            z.writestr('damaged-%d-%02x' % (block, kind), payload)
    data = bytearray(buf.getvalue())
    for index, (local, _) in enumerate(entry_offsets(bytes(data))[1:], start=1):
        name_len, extra_len = struct.unpack_from('<HH', data, local + 26)
        start = local + 30 + name_len + extra_len
        headers = []
        pos = 0
        while True:
            headers.append(pos)
            if data[start + pos] & 1:
                break
            pos += 5 + struct.unpack_from('<H', data, start + pos + 1)[0]
        block, kind = variants[index - 1]
        data[start + [h for h in headers if h > 240000][block]] = kind
    return bytes(data)


def main():
    kind, output = sys.argv[1], sys.argv[2]
    inputs = read_inputs(sys.argv[3]) if len(sys.argv) > 3 else []
    if kind == 'methods':
        data = make_methods(inputs)
    elif kind == 'xz':
        data = make_xz(inputs)
    elif kind == 'descriptors':
        data = make_descriptors(inputs)
    elif kind == 'force_zip64':
        data = make_force_zip64(inputs)
    elif kind == 'zip64':
        data = to_zip64(make_methods(inputs))
    elif kind == 'names':
        data = make_names()
    elif kind == 'times':
        data = make_times()
    elif kind == 'comment':
        data = make_comment(inputs)
    elif kind == 'attributes':
        data = make_attributes()
    elif kind == 'big_dictionaries':
        data = make_big_dictionaries(inputs)
    elif kind == 'many':
        data = make_many(70000)
    elif kind == 'aes':
        data = make_methods(inputs)
        for index in range(len(entry_offsets(data))):
            data = patch(data, index, method=99, flags=1)
    elif kind == 'unsupported':
        data = make_methods(inputs)
        for index in range(len(entry_offsets(data))):
            data = patch(data, index, method=98)
    elif kind == 'mixed_tree':
        data = make_mixed_tree()
    elif kind == 'damaged_stored_headers':
        data = make_damaged_stored_headers()
    elif kind == 'truncated_entry':
        data = make_truncated_entry(open(output, 'rb').read())
    elif kind == 'overlapping':
        data = make_overlapping(3, 100000)
    elif kind == 'overlapping_bomb':
        data = make_overlapping(1000, 3 << 20)
    else:
        sys.exit('unknown kind ' + kind)
    with open(output, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
