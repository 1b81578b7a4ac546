// One central directory entry, as the handler reports and extracts it.
#ifndef MODULE_ZIP_ZIPENTRY_H_
#define MODULE_ZIP_ZIPENTRY_H_

#include <cstdint>
#include <string>

namespace orvmodule::zip {

// The decoded central directory record of one item. Offsets are as the archive states them;
// the archive's leading-data shift is applied by the reader.
struct ZipEntry {
  std::u16string path;  // UTF-16, '/' separated, without a folder's trailing slash
  uint64_t compressed_bytes = 0;
  uint64_t uncompressed_bytes = 0;
  uint64_t local_header_offset = 0;
  uint32_t crc32 = 0;
  uint32_t attributes = 0;  // DOS bits, with the Unix mode in the high 16 bits and 0x8000
  uint16_t method = 0;
  uint16_t flags = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  bool is_dir = false;
  bool has_utc_mtime = false;  // from an NTFS or extended-timestamp extra field
  uint64_t utc_mtime = 0;      // FILETIME units (100 ns since 1601-01-01 UTC)
  // Where the entry may lie (EntrySpans.h): its local header is another entry's too (that of an
  // earlier one in directory order), and the next local header of another entry, if any.
  bool shares_local_header = false;
  bool has_next_local_header = false;
  uint64_t next_local_header = 0;
};

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ZIPENTRY_H_
