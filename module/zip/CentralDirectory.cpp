// Locates and reads the central directory, resolving ZIP64 fields and leading-data shifts.
#include "zip/CentralDirectory.h"

#include <algorithm>
#include <cstring>

#include "zip/EntryNames.h"
#include "zip/EntrySpans.h"
#include "zip/EntryTimes.h"
#include "zip/ExtraFields.h"
#include "zip/ZipFormat.h"

// The one check for untrusted directory data: the archive is not well formed otherwise.
#define ZIP_SAFETY_CHECK(condition) \
  do {                              \
    if (!(condition))               \
      return S_FALSE;               \
  } while (0)

namespace orvmodule::zip {
namespace {

constexpr size_t kDirectoryBufferBytes = 64 * 1024;
// Entries reserved up front at most; the vector grows only with records actually read.
constexpr size_t kMaxReservedEntries = 4096;
constexpr uint32_t kDosDirectoryBit = 0x10;
constexpr uint32_t kUnixExtensionBit = 0x8000;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixSymlink = 0120000;
constexpr uint32_t kUnixRegular = 0100000;

// Sequential reads over [start, end) of a source through a fixed buffer.
class RangeReader {
 public:
  RangeReader(ByteSource& source, uint64_t start, uint64_t end)
      : source_(source), position_(start), end_(end), buffer_(kDirectoryBufferBytes) {}

  uint64_t Remaining() const { return end_ - position_ + (filled_ - used_); }

  // Reads exactly `size` bytes (null `data` skips them): S_FALSE past the end of the range.
  HRESULT Read(void* data, size_t size) {
    auto* out = static_cast<uint8_t*>(data);
    while (size > 0) {
      if (used_ == filled_) {
        HRESULT hr = Refill();
        if (hr != S_OK)
          return hr;
      }
      size_t take = std::min(size, filled_ - used_);
      if (out != nullptr) {
        std::memcpy(out, buffer_.data() + used_, take);
        out += take;
      }
      used_ += take;
      size -= take;
    }
    return S_OK;
  }

 private:
  HRESULT Refill() {
    if (position_ == end_)
      return S_FALSE;
    size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), end_ - position_));
    HRESULT hr = ReadExactlyAt(source_, position_, buffer_.data(), want);
    if (hr != S_OK)
      return hr;
    position_ += want;
    used_ = 0;
    filled_ = want;
    return S_OK;
  }

  ByteSource& source_;
  uint64_t position_;
  uint64_t end_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  size_t filled_ = 0;
};

// The directory's location and size as the end records state them.
struct EndRecords {
  uint64_t entry_count = 0;
  uint64_t directory_bytes = 0;
  uint64_t directory_offset = 0;  // as stated, before any leading-data shift
  uint64_t directory_end = 0;     // where the directory actually ends in the source
};

// Reads the ZIP64 end record that the locator before `eocd_position` points to. Its stated
// offset is tried first, then the place right before the locator, where an archive with
// unshifted offsets behind leading data has it.
HRESULT ReadZip64End(ByteSource& source, uint64_t eocd_position, EndRecords* end) {
  uint64_t locator_position = eocd_position - kZip64LocatorBytes;
  uint8_t locator[kZip64LocatorBytes];
  HRESULT hr = ReadExactlyAt(source, locator_position, locator, sizeof(locator));
  if (hr != S_OK)
    return hr;
  ZIP_SAFETY_CHECK(Le32(locator) == kZip64LocatorSignature);
  ZIP_SAFETY_CHECK(Le32(locator + 4) == 0 && Le32(locator + 16) <= 1);  // one disk only
  const uint64_t candidates[2] = {Le64(locator + 8),
                                  locator_position >= kZip64EndOfCentralDirBytes
                                      ? locator_position - kZip64EndOfCentralDirBytes
                                      : UINT64_MAX};
  for (uint64_t position : candidates) {
    if (position > locator_position || locator_position - position < kZip64EndOfCentralDirBytes) {
      continue;
    }
    uint8_t record[kZip64EndOfCentralDirBytes];
    hr = ReadExactlyAt(source, position, record, sizeof(record));
    if (FAILED(hr))
      return hr;
    if (hr != S_OK || Le32(record) != kZip64EndOfCentralDirSignature)
      continue;
    ZIP_SAFETY_CHECK(Le32(record + 16) == 0 && Le32(record + 20) == 0);
    ZIP_SAFETY_CHECK(Le64(record + 24) == Le64(record + 32));
    end->entry_count = Le64(record + 32);
    end->directory_bytes = Le64(record + 40);
    end->directory_offset = Le64(record + 48);
    end->directory_end = position;
    return S_OK;
  }
  return S_FALSE;
}

// Reads the end records of the candidate end of central directory record at `eocd_position`.
HRESULT ReadEndRecords(ByteSource& source, uint64_t eocd_position, const uint8_t* eocd,
                       EndRecords* end) {
  uint16_t disk = Le16(eocd + 4);
  uint16_t directory_disk = Le16(eocd + 6);
  uint16_t disk_entries = Le16(eocd + 8);
  end->entry_count = Le16(eocd + 10);
  end->directory_bytes = Le32(eocd + 12);
  end->directory_offset = Le32(eocd + 16);
  end->directory_end = eocd_position;
  bool needs_zip64 = disk == kZip64Marker16 || directory_disk == kZip64Marker16 ||
                     disk_entries == kZip64Marker16 || end->entry_count == kZip64Marker16 ||
                     end->directory_bytes == kZip64Marker32 ||
                     end->directory_offset == kZip64Marker32;
  if (eocd_position >= kZip64LocatorBytes) {
    HRESULT hr = ReadZip64End(source, eocd_position, end);
    if (FAILED(hr))
      return hr;
    if (hr == S_OK)
      return S_OK;
  }
  ZIP_SAFETY_CHECK(!needs_zip64);
  ZIP_SAFETY_CHECK(disk == 0 && directory_disk == 0 && disk_entries == end->entry_count);
  return S_OK;
}

// Takes the ZIP64 values for the 32-bit fields that hold the marker, in the field's order.
HRESULT ApplyZip64Extra(const uint8_t* extra, size_t extra_bytes, uint32_t disk_marker_field,
                        ZipEntry* entry, bool size_marker, bool packed_marker, bool offset_marker) {
  if (!size_marker && !packed_marker && !offset_marker && disk_marker_field != kZip64Marker16) {
    return S_OK;
  }
  const uint8_t* field = nullptr;
  size_t field_bytes = 0;
  if (!FindExtraField(extra, extra_bytes, kExtraZip64, &field, &field_bytes)) {
    // Without a ZIP64 field, an uncompressed size of 0xFFFFFFFF is that size (an entry of
    // exactly 4 GiB - 1 in a 32-bit archive), as other readers take it; the other fields
    // cannot be known.
    ZIP_SAFETY_CHECK(!packed_marker && !offset_marker && disk_marker_field != kZip64Marker16);
    return S_OK;
  }
  size_t pos = 0;
  auto take = [&](uint64_t* value) {
    if (field_bytes - pos < 8)
      return false;
    *value = Le64(field + pos);
    pos += 8;
    return true;
  };
  if (size_marker)
    ZIP_SAFETY_CHECK(take(&entry->uncompressed_bytes));
  if (packed_marker)
    ZIP_SAFETY_CHECK(take(&entry->compressed_bytes));
  if (offset_marker)
    ZIP_SAFETY_CHECK(take(&entry->local_header_offset));
  if (disk_marker_field == kZip64Marker16) {
    ZIP_SAFETY_CHECK(field_bytes - pos >= 4 && Le32(field + pos) == 0);
  }
  return S_OK;
}

// The reported attributes: DOS bits, and for entries made on Unix the mode in the high half with
// the Unix extension bit. A symbolic link is reported as a regular file with the same
// permissions, so that extraction writes its text and never creates a link.
uint32_t ReportedAttributes(uint8_t host, uint32_t external, bool is_dir) {
  uint32_t attributes = external & 0xFF;
  if (host == kHostUnix) {
    uint32_t mode = external >> 16;
    if ((mode & kUnixTypeMask) == kUnixSymlink)
      mode = (mode & ~kUnixTypeMask) | kUnixRegular;
    if (mode != 0)
      attributes |= (mode << 16) | kUnixExtensionBit;
  }
  if (is_dir)
    attributes |= kDosDirectoryBit;
  return attributes;
}

HRESULT ReadEntries(ByteSource& source, const EndRecords& end, CentralDirectory* directory) {
  uint64_t directory_start = end.directory_end - end.directory_bytes;
  RangeReader reader(source, directory_start, end.directory_end);
  std::vector<uint8_t> name;
  std::vector<uint8_t> extra;
  directory->entries.reserve(
      static_cast<size_t>(std::min<uint64_t>(end.entry_count, kMaxReservedEntries)));
  for (uint64_t index = 0; index < end.entry_count; ++index) {
    uint8_t header[kCentralHeaderBytes];
    HRESULT hr = reader.Read(header, sizeof(header));
    if (hr != S_OK)
      return hr;
    ZIP_SAFETY_CHECK(Le32(header) == kCentralHeaderSignature);
    size_t name_bytes = Le16(header + 28);
    size_t extra_bytes = Le16(header + 30);
    size_t comment_bytes = Le16(header + 32);
    ZIP_SAFETY_CHECK(reader.Remaining() >= name_bytes + extra_bytes + comment_bytes);
    name.resize(name_bytes);
    extra.resize(extra_bytes);
    if ((hr = reader.Read(name.data(), name_bytes)) != S_OK)
      return hr;
    if ((hr = reader.Read(extra.data(), extra_bytes)) != S_OK)
      return hr;
    if ((hr = reader.Read(nullptr, comment_bytes)) != S_OK)
      return hr;

    ZipEntry entry;
    uint8_t host = header[5];
    entry.flags = Le16(header + 8);
    entry.method = Le16(header + 10);
    entry.dos_time = Le16(header + 12);
    entry.dos_date = Le16(header + 14);
    entry.crc32 = Le32(header + 16);
    entry.compressed_bytes = Le32(header + 20);
    entry.uncompressed_bytes = Le32(header + 24);
    uint16_t start_disk = Le16(header + 34);
    uint32_t external = Le32(header + 38);
    entry.local_header_offset = Le32(header + 42);
    hr = ApplyZip64Extra(
        extra.data(), extra_bytes, start_disk, &entry, entry.uncompressed_bytes == kZip64Marker32,
        entry.compressed_bytes == kZip64Marker32, entry.local_header_offset == kZip64Marker32);
    if (hr != S_OK)
      return hr;
    ZIP_SAFETY_CHECK(start_disk == 0 || start_disk == kZip64Marker16);
    // Entry data lies before the directory; a claim beyond it is not an archive of ours.
    ZIP_SAFETY_CHECK(entry.local_header_offset <= directory_start - directory->offset_shift);
    ZIP_SAFETY_CHECK(entry.compressed_bytes <= source.Size());

    entry.is_dir =
        (name_bytes > 0 && name[name_bytes - 1] == '/') || (external & kDosDirectoryBit) != 0;
    entry.path = DecodeEntryName(name.data(), name_bytes, entry.flags, extra.data(), extra_bytes);
    // A rooted name keeps its first slash, so that "/" or "//" stays rooted (and refused by
    // the host) instead of naming the destination itself.
    while (entry.is_dir && entry.path.size() > 1 && entry.path.back() == u'/')
      entry.path.pop_back();
    entry.attributes = ReportedAttributes(host, external, entry.is_dir);
    entry.has_utc_mtime = FindUtcModificationTime(extra.data(), extra_bytes, &entry.utc_mtime);
    directory->entries.push_back(std::move(entry));
  }
  return S_OK;
}

// Whether a central header starts at `position`: S_OK, S_FALSE, or a read failure.
HRESULT IsCentralHeaderAt(ByteSource& source, uint64_t position) {
  uint8_t signature[4];
  HRESULT hr = ReadExactlyAt(source, position, signature, sizeof(signature));
  if (hr != S_OK)
    return hr;
  return Le32(signature) == kCentralHeaderSignature ? S_OK : S_FALSE;
}

// Finds the first central header of a directory of at least one entry: where the end record's
// size puts it (before its end), or else at its stated offset, as other readers look when the
// size is wrong; the size is then taken from that offset. S_FALSE when neither holds one.
HRESULT LocateDirectory(ByteSource& source, EndRecords* end) {
  if (end->directory_bytes <= end->directory_end) {
    HRESULT hr = IsCentralHeaderAt(source, end->directory_end - end->directory_bytes);
    if (hr != S_FALSE)
      return hr;
  }
  ZIP_SAFETY_CHECK(end->directory_offset < end->directory_end);
  HRESULT hr = IsCentralHeaderAt(source, end->directory_offset);
  if (hr != S_OK)
    return hr;
  end->directory_bytes = end->directory_end - end->directory_offset;
  return S_OK;
}

// Tries the end of central directory record at `eocd_position`: S_FALSE when it does not
// describe a consistent directory. `*read_entries` tells whether the directory's records were
// read (the one expensive step), so that the caller does it for one candidate only.
HRESULT TryEndRecord(ByteSource& source, uint64_t eocd_position, const uint8_t* eocd,
                     const uint64_t* max_start, CentralDirectory* directory, bool* read_entries) {
  EndRecords end;
  HRESULT hr = ReadEndRecords(source, eocd_position, eocd, &end);
  if (hr != S_OK)
    return hr;
  if (end.entry_count > 0) {
    hr = LocateDirectory(source, &end);
    if (hr != S_OK)
      return hr;
  }
  // Each record takes at least 46 bytes, so the directory's size bounds the count that is
  // believed; the count must also fit the handler's 32-bit item numbers.
  ZIP_SAFETY_CHECK(end.directory_bytes <= end.directory_end);
  ZIP_SAFETY_CHECK(end.entry_count <= end.directory_bytes / kCentralHeaderBytes);
  ZIP_SAFETY_CHECK(end.entry_count < UINT32_MAX);
  uint64_t directory_start = end.directory_end - end.directory_bytes;
  // Leading data that the offsets do not count shifts the directory to a later place.
  ZIP_SAFETY_CHECK(directory_start >= end.directory_offset);
  directory->offset_shift = directory_start - end.directory_offset;
  directory->directory_start = directory_start;
  directory->entries.clear();
  *read_entries = true;
  hr = ReadEntries(source, end, directory);
  if (hr != S_OK)
    return hr;
  directory->archive_start = directory_start;
  for (const ZipEntry& entry : directory->entries) {
    directory->archive_start =
        std::min(directory->archive_start, entry.local_header_offset + directory->offset_shift);
  }
  ZIP_SAFETY_CHECK(max_start == nullptr || directory->archive_start <= *max_start);
  MarkEntrySpans(&directory->entries);
  return S_OK;
}

}  // namespace

HRESULT ReadCentralDirectory(ByteSource& source, const uint64_t* max_start,
                             CentralDirectory* directory) {
  uint64_t size = source.Size();
  if (size < kEndOfCentralDirBytes)
    return S_FALSE;
  size_t tail_bytes =
      static_cast<size_t>(std::min<uint64_t>(size, kEndOfCentralDirBytes + kMaxCommentBytes));
  uint64_t tail_start = size - tail_bytes;
  std::vector<uint8_t> tail(tail_bytes);
  HRESULT hr = ReadExactlyAt(source, tail_start, tail.data(), tail_bytes);
  if (hr != S_OK)
    return FAILED(hr) ? hr : E_FAIL;
  // The last record whose comment ends exactly at the end of the file wins, then the last one
  // whose comment fits (data may follow an archive); within each, a record of an empty archive
  // counts only when no other one describes a directory, since a comment may hold a record
  // signature of its own. A candidate that does not even point at a directory gives way to an
  // earlier one. Only one directory is ever read, so that a tail full of signatures cannot make
  // Open slow.
  bool read_entries = false;
  for (bool exact : {true, false}) {
    size_t empty_candidate = SIZE_MAX;
    for (size_t i = tail_bytes - kEndOfCentralDirBytes + 1; i-- > 0 && !read_entries;) {
      const uint8_t* eocd = tail.data() + i;
      if (Le32(eocd) != kEndOfCentralDirSignature)
        continue;
      size_t after = tail_bytes - i - kEndOfCentralDirBytes;
      size_t comment_bytes = Le16(eocd + 20);
      if (exact ? comment_bytes != after : comment_bytes >= after)
        continue;
      if (Le16(eocd + 10) == 0 && Le32(eocd + 12) == 0) {
        if (empty_candidate == SIZE_MAX)
          empty_candidate = i;
        continue;
      }
      hr = TryEndRecord(source, tail_start + i, tail.data() + i, max_start, directory,
                        &read_entries);
      if (hr != S_FALSE)
        return hr;
    }
    if (!read_entries && empty_candidate != SIZE_MAX) {
      return TryEndRecord(source, tail_start + empty_candidate, tail.data() + empty_candidate,
                          max_start, directory, &read_entries);
    }
  }
  directory->entries.clear();
  return S_FALSE;
}

}  // namespace orvmodule::zip
