// The C runtime's _waccess over access().
#include <unistd.h>

#include <cerrno>
#include <string>

#include "PathConversion.h"
#include "orvplatform/Win32Api.h"

namespace {
// The modes that the C runtime accepts: existence 0, write 2, read 4, both 6.
constexpr int kWriteMode = 2;
constexpr int kReadMode = 4;
}  // namespace

// Sets errno (ENOENT, EACCES or EINVAL) on failure, as the C runtime does; the last error is
// left alone.
extern "C" int _waccess(const WCHAR* path, int mode) {
  if (path == nullptr || (mode & ~(kWriteMode | kReadMode)) != 0) {
    errno = EINVAL;
    return -1;
  }
  int posix_mode = F_OK;
  if (mode & kWriteMode)
    posix_mode |= W_OK;
  if (mode & kReadMode)
    posix_mode |= R_OK;
  std::string posix_path;
  if (!orvplatform::PosixPath(path, &posix_path)) {
    errno = ENOENT;  // A text that names no POSIX name names nothing that exists.
    return -1;
  }
  if (access(posix_path.c_str(), posix_mode) != 0) {
    if (errno != ENOENT)
      errno = EACCES;
    return -1;
  }
  return 0;
}
