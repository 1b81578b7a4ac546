// orv7z on POSIX systems: the arguments are already UTF-8 bytes, and files open by those bytes.
#include <sys/stat.h>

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
  status->size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace orv7z
