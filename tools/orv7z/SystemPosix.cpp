// orv7z on POSIX systems: the arguments are already UTF-8 bytes, and files open by those bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "orv7z/System.h"

int main(int argc, char** argv) {
  return orv7z::RunTool(std::vector<std::string>(argv + 1, argv + argc));
}

namespace orv7z {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool StatusOfOpenFile(std::FILE* file, FileStatus* status) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0)
    return false;
  status->folder = S_ISDIR(info.st_mode);
  status->regular = S_ISREG(info.st_mode);
  status->size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link whose target is gone still counts; stat in IsFolder
  // follows it.
  return lstat(path.c_str(), &info) == 0;
}

int64_t SeekFile(std::FILE* file, int64_t offset, int origin) {
  if (fseeko(file, static_cast<off_t>(offset), origin) != 0)
    return -1;
  // fseeko reports only success or failure, so the position has to come from ftello.
  return static_cast<int64_t>(ftello(file));
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

StandardOutputToError::StandardOutputToError() {
  // Text already buffered belongs to the original output and must leave before the descriptor
  // changes.
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  // Without a duplicate there is no way back, so nothing is redirected and the destructor restores
  // nothing.
  if (saved_ >= 0)
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

StandardOutputToError::~StandardOutputToError() {
  // Text buffered during the redirection must reach standard error before the descriptor is put
  // back.
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

}  // namespace orv7z
