// The one errno -> Win32 error table of the platform layer.
#include "ErrorMapping.h"

#include <sys/stat.h>

#include <cerrno>

namespace orvplatform {
namespace {

// Translates errno values into Win32 error codes and stores them as the last error. Every
// translation ends in one table search, except ENOENT on a known path, where the file system is
// asked whether the parent folder exists. The two setters only pass the result of the matching
// lookup to SetLastError.
struct ErrnoMapping {
  int error_number;
  DWORD win32_error;
};

constexpr ErrnoMapping kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EIO, ERROR_GEN_FAILURE},
    {ENXIO, ERROR_FILE_NOT_FOUND},
    {EBADF, ERROR_INVALID_HANDLE},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, ERROR_ACCESS_DENIED},
    {EFAULT, ERROR_INVALID_PARAMETER},
    {EBUSY, ERROR_BUSY},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENODEV, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EFBIG, ERROR_DISK_FULL},
    {ENOSPC, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK},
    {EROFS, ERROR_WRITE_PROTECT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EDQUOT, ERROR_DISK_FULL},
    {EILSEQ, ERROR_INVALID_NAME},
};

// Cuts the last component off the text and checks what remains: "/a/b/" gives "/a", and "/x" gives
// "/". Because stat follows symbolic links, a link to a folder counts as a folder, while a parent
// that is a file or can't be reached counts as missing.
bool ParentFolderExists(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/')
    --end;  // A final slash names no component.
  const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  if (end == 0)
    return false;  // The empty path has no parent.
  if (slash == std::string::npos)
    return true;  // The working directory.
  const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat status;
  return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// Values that the table lacks become ERROR_GEN_FAILURE, so an unknown failure is never reported as
// success.
DWORD Win32ErrorFromErrno(int error_number) {
  for (const ErrnoMapping& mapping : kErrnoTable) {
    if (mapping.error_number == error_number)
      return mapping.win32_error;
  }
  return ERROR_GEN_FAILURE;
}

// The stat made for ENOENT may change errno, so a caller that still needs the original value must
// keep its own copy.
DWORD Win32ErrorForPath(int error_number, const std::string& posix_path) {
  if (error_number == ENOENT) {
    return ParentFolderExists(posix_path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  return Win32ErrorFromErrno(error_number);
}

void SetLastErrorFromErrno(int error_number) {
  SetLastError(Win32ErrorFromErrno(error_number));
}

void SetLastErrorForPath(int error_number, const std::string& posix_path) {
  SetLastError(Win32ErrorForPath(error_number, posix_path));
}

}  // namespace orvplatform
