// Windows attribute bits of POSIX files: GetFileAttributesW and SetFileAttributesW.
#include "Attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ErrorMapping.h"
#include "FileHandles.h"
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
  std::string path;
  if (!orvplatform::PosixPath(file_name == nullptr ? u"" : file_name, &path))
    return INVALID_FILE_ATTRIBUTES;
  struct stat status;
  const DWORD attributes = orvplatform::EntryAttributes(AT_FDCWD, path.c_str(), &status);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    orvplatform::SetLastErrorForPath(errno, path);
  return attributes;
}

namespace orvplatform {
namespace {

// Sets the mode of the object that `fd` (an O_PATH descriptor) stands for, whatever its name
// now names: through the descriptor's /proc link, which leads to the object itself, not to a
// name. Without /proc, the name is opened again without following a link and used only when
// it is still the same object (`status`). Returns chmod's result, with errno set.
int ChangeModeThrough(int fd, const struct stat& status, const std::string& path, mode_t mode) {
  const std::string own_link = "/proc/self/fd/" + std::to_string(fd);
  if (chmod(own_link.c_str(), mode) == 0)
    return 0;
  if (errno != ENOENT)
    return -1;
  ScopedFd again(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat again_status;
  if (again.get() == -1 || fstat(again.get(), &again_status) != 0)
    return -1;
  if (again_status.st_dev != status.st_dev || again_status.st_ino != status.st_ino) {
    errno = ENOENT;  // The object that was looked up is no longer under this name.
    return -1;
  }
  return fchmod(again.get(), mode);
}

}  // namespace
}  // namespace orvplatform

// Only FILE_ATTRIBUTE_READONLY of a file is stored, in the write bits. A folder keeps its mode:
// Windows does not stop writes into a read-only folder, and without write bits nothing could be
// created in it. A symbolic link has no mode of its own on Linux and chmod would change its
// target, so a link keeps its attributes too. The entry is looked up once, without following a
// link, and its mode is read and changed through that one descriptor: a link swapped in under
// the name in between is never followed.
extern "C" BOOL SetFileAttributesW(LPCWSTR file_name, DWORD file_attributes) {
  std::string path;
  if (!orvplatform::PosixPath(file_name == nullptr ? u"" : file_name, &path))
    return FALSE;
  const orvplatform::ScopedFd entry(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (entry.get() == -1 || fstat(entry.get(), &status) != 0) {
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
  if (mode != (status.st_mode & 07777) &&
      orvplatform::ChangeModeThrough(entry.get(), status, path, mode) != 0) {
    orvplatform::SetLastErrorForPath(errno, path);
    return FALSE;
  }
  return TRUE;
}
