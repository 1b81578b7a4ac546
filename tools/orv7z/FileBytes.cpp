// Whole-stream reads and writes over C stdio.
#include "orv7z/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "orv7z/System.h"

namespace orv7z {
namespace {

using FileCloser = int (*)(std::FILE*);

// Moves whole streams in chunks of 1 << 20 (1048576) bytes and turns stdio failures into error
// numbers, with 0 for success. A read shorter than a chunk ends a loop, and ferror then tells a
// failure from the end of the data. WriteWholeFile builds on WriteAll, which flushes so that a
// failed write shows up before success is returned.
constexpr size_t kChunkBytes = 1 << 20;

// The error of a failed stdio call; EIO where the runtime left no number.
int LastError() {
  // Returning a zero errno would read as success; callers clear errno first so that no older
  // number is reported.
  return errno != 0 ? errno : EIO;
}

}  // namespace

int ReadToEnd(std::FILE* file, uint64_t max_bytes, std::vector<uint8_t>* bytes) {
  bytes->clear();
  for (;;) {
    const size_t old_size = bytes->size();
    bytes->resize(old_size + kChunkBytes);
    errno = 0;
    const size_t read = std::fread(bytes->data() + old_size, 1, kChunkBytes, file);
    bytes->resize(old_size + read);
    // Checked after the chunk is added, so the vector can pass the limit by up to one chunk;
    // exactly max_bytes is still accepted.
    if (bytes->size() > max_bytes)
      return EFBIG;
    if (read < kChunkBytes) {
      if (std::ferror(file))
        return LastError();
      return 0;
    }
  }
}

int ReadExactly(std::FILE* file, void* data, size_t size) {
  errno = 0;
  if (size != 0 && std::fread(data, 1, size, file) != size)
    return std::ferror(file) ? LastError() : EIO;
  return 0;
}

int CopyToEnd(std::FILE* from, std::FILE* to, bool* writing,
              const std::function<void(uint64_t copied)>& copied) {
  std::vector<char> chunk(kChunkBytes);
  uint64_t total = 0;
  for (;;) {
    errno = 0;
    const size_t read = std::fread(chunk.data(), 1, chunk.size(), from);
    if (read < chunk.size() && std::ferror(from)) {
      *writing = false;
      return LastError();
    }
    if (read != 0 && std::fwrite(chunk.data(), 1, read, to) != read) {
      *writing = true;
      return LastError();
    }
    total += read;
    // Empty input also gets one call, with 0.
    if (copied)
      copied(total);
    if (read < chunk.size())
      break;
  }
  if (std::fflush(to) != 0) {
    *writing = true;
    return LastError();
  }
  return 0;
}

int WriteAll(std::FILE* file, const void* data, size_t size) {
  errno = 0;
  if (size != 0 && std::fwrite(data, 1, size, file) != size)
    return LastError();
  if (std::fflush(file) != 0)
    return LastError();
  return 0;
}

int WriteWholeFile(const std::string& path, const void* data, size_t size) {
  if (path == "-")
    return WriteAll(stdout, data, size);
  std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "wb"), std::fclose);
  if (!file)
    return LastError();
  if (const int error = WriteAll(file.get(), data, size); error != 0)
    return error;
  // release() gives up ownership first, so the deleter cannot close the file a second time.
  if (std::fclose(file.release()) != 0)
    return LastError();
  return 0;
}

}  // namespace orv7z
