// Reading of a zip archive's directory: the end records (with ZIP64), then every entry.
#ifndef MODULE_ZIP_CENTRALDIRECTORY_H_
#define MODULE_ZIP_CENTRALDIRECTORY_H_

#include <cstdint>
#include <vector>

#include "zip/ByteSource.h"
#include "zip/ZipEntry.h"

namespace orvmodule::zip {

// What Open learns about an archive.
struct CentralDirectory {
  // Bytes of leading data (a self-extractor stub) that the archive's offsets do not count.
  uint64_t offset_shift = 0;
  // Where the archive begins in the source: its first local header, or its directory.
  uint64_t archive_start = 0;
  // Position of the first central directory record in the source.
  uint64_t directory_start = 0;
  std::vector<ZipEntry> entries;  // in central directory order
};

// Finds the end of central directory record by scanning back from the end of `source` (past a
// comment of up to 64 KiB), follows the ZIP64 locator and record when present, and reads every
// entry. `max_start` (may be null: no limit) bounds how far the archive may begin from the start
// of the source. Nothing is allocated by a count or size that the archive claims beyond what the
// source can hold.
// Returns S_OK with `*directory` filled, S_FALSE when the source is not a well-formed zip
// archive, or the failure of a read.
HRESULT ReadCentralDirectory(ByteSource& source, const uint64_t* max_start,
                             CentralDirectory* directory);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_CENTRALDIRECTORY_H_
