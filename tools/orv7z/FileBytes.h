// Whole-file reads and writes of orv7z, with messages that say what went wrong.
#ifndef TOOLS_ORV7Z_FILEBYTES_H_
#define TOOLS_ORV7Z_FILEBYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv7z {

// Reads the file at `path` into `bytes`. On failure returns false with `error` saying why
// (missing, unreadable, a folder, larger than `max_bytes`).
bool ReadWholeFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>* bytes,
                   std::string* error);

// Writes `size` bytes to the file at `path` (created or emptied), or to standard output when
// `path` is "-". On failure returns false with `error` saying why.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_FILEBYTES_H_
