// DeleteFileW over unlink.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Attributes.h"
#include "ErrorMapping.h"
#include "PathConversion.h"
#include "ShareModes.h"
#include "orvplatform/Win32Api.h"

// Removes a file, or a symbolic link itself (never its target). As on Windows, a folder, a link
// to a folder (a directory link there) and a read-only file are refused with ERROR_ACCESS_DENIED,
// and a file that this process holds open without FILE_SHARE_DELETE with
// ERROR_SHARING_VIOLATION.
extern "C" BOOL DeleteFileW(LPCWSTR file_name) {
  std::string path;
  if (!orvplatform::PosixPath(file_name == nullptr ? u"" : file_name, &path))
    return FALSE;
  struct stat status;
  const DWORD attributes = orvplatform::EntryAttributes(AT_FDCWD, path.c_str(), &status);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    orvplatform::SetLastErrorForPath(errno, path);
    return FALSE;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  orvplatform::ShareTableLock lock;
  if (!S_ISLNK(status.st_mode) &&
      !orvplatform::DeletionAllowed(lock, status.st_dev, status.st_ino)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    orvplatform::SetLastErrorForPath(errno, path);
    return FALSE;
  }
  return TRUE;
}
