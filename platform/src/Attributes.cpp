// Windows attribute bits of POSIX files: GetFileAttributesW and SetFileAttributesW.
#include "Attributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "ErrorMapping.h"
#include "PathConversion.h"

namespace orvplatform {

DWORD AttributesFromStatus(const struct stat& status) {
  DWORD attributes = 0;
  if (S_ISDIR(status.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((status.st_mode & S_IWUSR) == 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

DWORD EntryAttributes(int folder_fd, const char* name, struct stat* status) {
  if (fstatat(folder_fd, name, status, AT_SYMLINK_NOFOLLOW) != 0)
    return INVALID_FILE_ATTRIBUTES;
  if (!S_ISLNK(status->st_mode))
    return AttributesFromStatus(*status);
  DWORD attributes = FILE_ATTRIBUTE_REPARSE_POINT;
  struct stat target;
  if (fstatat(folder_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  }
  return attributes;
}

}  // namespace orvplatform

extern "C" DWORD GetFileAttributesW(LPCWSTR file_name) {
  const std::string path = orvplatform::PosixPath(file_name == nullptr ? u"" : file_name);
  struct stat status;
  const DWORD attributes = orvplatform::EntryAttributes(AT_FDCWD, path.c_str(), &status);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    orvplatform::SetLastErrorForPath(errno, path);
  return attributes;
}

// Only FILE_ATTRIBUTE_READONLY of a file is stored, in the write bits. A folder keeps its mode:
// Windows does not stop writes into a read-only folder, and without write bits nothing could be
// created in it. A symbolic link has no mode of its own on Linux and chmod would change its
// target, so a link keeps its attributes too.
extern "C" BOOL SetFileAttributesW(LPCWSTR file_name, DWORD file_attributes) {
  const std::string path = orvplatform::PosixPath(file_name == nullptr ? u"" : file_name);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    orvplatform::SetLastErrorForPath(errno, path);
    return FALSE;
  }
  if (S_ISLNK(status.st_mode) || S_ISDIR(status.st_mode))
    return TRUE;
  mode_t mode = status.st_mode & 07777;
  if (file_attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (mode != (status.st_mode & 07777) && chmod(path.c_str(), mode) != 0) {
    orvplatform::SetLastErrorForPath(errno, path);
    return FALSE;
  }
  return TRUE;
}
