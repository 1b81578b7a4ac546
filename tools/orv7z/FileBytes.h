// Whole-stream reads and writes of orv7z, which report the system's error number.
#ifndef TOOLS_ORV7Z_FILEBYTES_H_
#define TOOLS_ORV7Z_FILEBYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orv7z {

// Reads `file` to its end (not by its size: a pipe or a terminal has none) into `bytes`.
// Returns 0, EFBIG when it holds more than `max_bytes`, or the system's error number.
int ReadToEnd(std::FILE* file, uint64_t max_bytes, std::vector<uint8_t>* bytes);

// Reads exactly `size` bytes of `file` into `data` with one request of that size (the runtime
// passes a large one to the system whole). Returns 0, EIO when the file ended early (it
// shrank), or the system's error number.
int ReadExactly(std::FILE* file, void* data, size_t size);

// Copies `from` to its end into `to`, then flushes `to`, telling `copied` the bytes copied so far
// after each chunk. Returns 0, or the error number with `*writing` telling whether writing
// (rather than reading) failed.
int CopyToEnd(std::FILE* from, std::FILE* to, bool* writing,
              const std::function<void(uint64_t copied)>& copied = {});

// Writes `size` bytes to `file` and flushes it. Returns 0 or the system's error number.
int WriteAll(std::FILE* file, const void* data, size_t size);

// Writes `size` bytes to the file at `path` (created or emptied), or to standard output when
// `path` is "-". Returns 0 or the system's error number.
int WriteWholeFile(const std::string& path, const void* data, size_t size);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_FILEBYTES_H_
