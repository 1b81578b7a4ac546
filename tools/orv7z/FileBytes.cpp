// Whole-file reads and writes over C stdio.
#include "orv7z/FileBytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orv7z {
namespace {

using FileCloser = int (*)(std::FILE*);

std::string Reason(const std::string& what, const std::string& path, int error_number) {
  return "cannot " + what + " '" + path + "': " + std::strerror(error_number);
}

}  // namespace

bool ReadWholeFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>* bytes,
                   std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"), std::fclose);
  struct stat status {};
  if (!file) {
    // Windows refuses to open a folder as a file (EACCES): name the reason as Linux does.
    const int error_number = errno;
    const bool folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    *error = Reason("read", path, folder ? EISDIR : error_number);
    return false;
  }
  if (fstat(fileno(file.get()), &status) != 0) {
    *error = Reason("read", path, errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    *error = Reason("read", path, EISDIR);
    return false;
  }
  if (static_cast<uint64_t>(status.st_size) > max_bytes) {
    *error = "cannot read '" + path + "': larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  bytes->resize(static_cast<size_t>(status.st_size));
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
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"), std::fclose);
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
