// Whole-file reads and writes over C stdio.
#include "orv7z/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "orv7z/System.h"

namespace orv7z {
namespace {

using FileCloser = int (*)(std::FILE*);

std::string Reason(const std::string& what, const std::string& path, int error_number) {
  return "cannot " + what + " '" + path + "': " + std::strerror(error_number);
}

}  // namespace

bool ReadWholeFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>* bytes,
                   std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "rb"), std::fclose);
  if (!file) {
    // Windows refuses to open a folder as a file (EACCES): name the reason as Linux does.
    const int error_number = errno;
    *error = Reason("read", path, IsFolder(path) ? EISDIR : error_number);
    return false;
  }
  FileStatus status;
  if (!StatusOfOpenFile(file.get(), &status)) {
    *error = Reason("read", path, errno);
    return false;
  }
  if (status.folder) {
    *error = Reason("read", path, EISDIR);
    return false;
  }
  if (status.size > max_bytes) {
    *error = "cannot read '" + path + "': larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  bytes->resize(static_cast<size_t>(status.size));
  const size_t read = std::fread(bytes->data(), 1, bytes->size(), file.get());
  if (read != bytes->size() || std::ferror(file.get())) {
    *error = Reason("read", path, std::ferror(file.get()) ? errno : EIO);
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error) {
  if (path == "-") {
    if (size != 0 && std::fwrite(data, 1, size, stdout) != size) {
      *error = Reason("write", "standard output", errno);
      return false;
    }
    if (std::fflush(stdout) != 0) {
      *error = Reason("write", "standard output", errno);
      return false;
    }
    return true;
  }
  std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "wb"), std::fclose);
  if (!file) {
    *error = Reason("write", path, errno);
    return false;
  }
  if (size != 0 && std::fwrite(data, 1, size, file.get()) != size) {
    *error = Reason("write", path, errno);
    return false;
  }
  if (std::fclose(file.release()) != 0) {
    *error = Reason("write", path, errno);
    return false;
  }
  return true;
}

}  // namespace orv7z
