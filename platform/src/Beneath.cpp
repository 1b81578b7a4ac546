// The calls beneath a folder handle over openat, mkdirat and unlinkat, and the attributes of an
// open file over fchmod: no symbolic link is followed at any step, whatever another process
// changes meanwhile.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Attributes.h"
#include "ErrorMapping.h"
#include "FileHandles.h"
#include "PathConversion.h"
#include "ShareModes.h"
#include "orvplatform/BeneathApi.h"

namespace orvplatform {
namespace {

bool IsDeviceLike(mode_t mode) {
  return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

// The POSIX name of the component of `units` UTF-16 units at `text`, or false
// (ERROR_INVALID_NAME) when it is empty, "..", or holds a separator of either kind.
bool ComponentName(const WCHAR* text, size_t units, std::string* component) {
  for (size_t i = 0; i < units; ++i) {
    if (text[i] == u'/' || text[i] == u'\\') {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  if (!PosixNameFromUtf16(text, units, component) || component->empty() || *component == "..") {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

// The same for a zero-terminated name.
bool ComponentName(LPCWSTR name, std::string* component) {
  size_t units = 0;
  while (name != nullptr && name[units] != 0)
    ++units;
  return ComponentName(name, units, component);
}

int RetryOpenAt(int folder_fd, const std::string& name, int flags, mode_t mode) {
  int fd;
  do {
    fd = openat(folder_fd, name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

// The error of an entry that cannot be opened as a folder: a link, or something else.
void SetNotAFolderError(int folder_fd, const std::string& name) {
  struct stat status;
  if (fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    SetLastError(S_ISLNK(status.st_mode) ? ERROR_CANT_RESOLVE_FILENAME : ERROR_DIRECTORY);
  } else {
    SetLastErrorFromErrno(errno);
  }
}

}  // namespace
}  // namespace orvplatform

using orvplatform::FdFromHandle;

extern "C" HANDLE OrvOpenFolder(LPCWSTR path) {
  std::string posix;
  if (!orvplatform::PosixPath(path == nullptr ? u"" : path, &posix)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const int fd = open(posix.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) {
    if (errno == ENOTDIR) {
      SetLastError(ERROR_DIRECTORY);
    } else {
      orvplatform::SetLastErrorForPath(errno, posix);
    }
    return INVALID_HANDLE_VALUE;
  }
  return orvplatform::HandleFromFd(fd);
}

extern "C" HANDLE OrvOpenFolderBeneath(HANDLE folder, LPCWSTR name, BOOL create) {
  std::string component;
  if (!orvplatform::ComponentName(name, &component))
    return INVALID_HANDLE_VALUE;
  const int folder_fd = FdFromHandle(folder);
  // One attempt to make the folder: a second miss means another process removes it meanwhile.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd =
        orvplatform::RetryOpenAt(folder_fd, component, O_PATH | O_DIRECTORY | O_NOFOLLOW, 0);
    if (fd != -1) {
      // O_PATH with O_NOFOLLOW would hand out a link itself; only a folder is accepted.
      struct stat status;
      if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
        return orvplatform::HandleFromFd(fd);
      close(fd);
      orvplatform::SetNotAFolderError(folder_fd, component);
      return INVALID_HANDLE_VALUE;
    }
    if (errno == ENOTDIR || errno == ELOOP) {
      orvplatform::SetNotAFolderError(folder_fd, component);
      return INVALID_HANDLE_VALUE;
    }
    if (errno != ENOENT || !create || attempt > 0) {
      orvplatform::SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
    if (mkdirat(folder_fd, component.c_str(), 0777) != 0 && errno != EEXIST) {
      orvplatform::SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(ERROR_PATH_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

extern "C" HANDLE OrvOpenFolderPathBeneath(HANDLE folder, LPCWSTR path) {
  // The path's components, each converted as one name, joined with '/'.
  std::string posix;
  std::string component;
  const char16_t* units = path != nullptr ? path : u"";
  for (size_t start = 0;;) {
    size_t end = start;
    while (units[end] != 0 && units[end] != u'/' && units[end] != u'\\')
      ++end;
    if (end > start && !(end == start + 1 && units[start] == u'.')) {
      if (!orvplatform::ComponentName(units + start, end - start, &component))
        return INVALID_HANDLE_VALUE;
      if (!posix.empty())
        posix.push_back('/');
      posix.append(component);
    }
    if (units[end] == 0)
      break;
    start = end + 1;
  }
  // The kernel resolves the whole path beneath the folder at once and refuses any link on the
  // way, so no level can be swapped between the steps of a walk.
  open_how how = {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, FdFromHandle(folder), posix.empty() ? "." : posix.c_str(), &how,
                 sizeof(how));
  } while (fd == -1 && (errno == EINTR || errno == EAGAIN));
  if (fd == -1) {
    // A kernel or sandbox without openat2 says so in one of these ways.
    if (errno == ENOSYS || errno == EPERM || errno == E2BIG || errno == EINVAL) {
      SetLastError(ERROR_NOT_SUPPORTED);
    } else {
      orvplatform::SetLastErrorFromErrno(errno);
    }
    return INVALID_HANDLE_VALUE;
  }
  return orvplatform::HandleFromFd(static_cast<int>(fd));
}

extern "C" DWORD OrvGetFileAttributesBeneath(HANDLE folder, LPCWSTR name) {
  std::string component;
  if (!orvplatform::ComponentName(name, &component))
    return INVALID_FILE_ATTRIBUTES;
  struct stat status;
  if (fstatat(FdFromHandle(folder), component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISLNK(status.st_mode))
    return FILE_ATTRIBUTE_REPARSE_POINT;
  if (orvplatform::IsDeviceLike(status.st_mode))
    return FILE_ATTRIBUTE_DEVICE;
  return orvplatform::AttributesFromStatus(status);
}

// Linux needs no write permission on a file to unlink it, so a read-only file is removed
// without a mode change, which would reach every other hard link of it.
extern "C" BOOL OrvDeleteFileBeneath(HANDLE folder, LPCWSTR name) {
  std::string component;
  if (!orvplatform::ComponentName(name, &component))
    return FALSE;
  const int folder_fd = FdFromHandle(folder);
  struct stat status;
  if (fstatat(folder_fd, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  orvplatform::ShareTableLock lock;
  if (S_ISREG(status.st_mode) &&
      !orvplatform::DeletionAllowed(lock, status.st_dev, status.st_ino)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlinkat(folder_fd, component.c_str(), 0) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

extern "C" HANDLE OrvCreateFileBeneath(HANDLE folder, LPCWSTR name, DWORD desired_access,
                                       DWORD share_mode) {
  std::string component;
  if (!orvplatform::ComponentName(name, &component))
    return INVALID_HANDLE_VALUE;
  const bool read = (desired_access & GENERIC_READ) != 0;
  const bool write = (desired_access & GENERIC_WRITE) != 0;
  const int access_flags = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  // O_EXCL never follows a link, dangling or not; O_NOFOLLOW says so once more.
  orvplatform::ScopedFd fd(orvplatform::RetryOpenAt(
      FdFromHandle(folder), component, access_flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
  if (fd.get() == -1) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : orvplatform::Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat status;
  if (fstat(fd.get(), &status) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  const DWORD access =
      (read ? orvplatform::kShareAccessRead : 0) | (write ? orvplatform::kShareAccessWrite : 0);
  {
    orvplatform::ShareTableLock lock;
    if (!orvplatform::RegisterOpenFile(lock, fd.get(), status.st_dev, status.st_ino, access,
                                       share_mode)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(ERROR_SUCCESS);
  return orvplatform::HandleFromFd(fd.release());
}

// As SetFileAttributesW: only FILE_ATTRIBUTE_READONLY of a file is stored, in its write bits,
// and a folder keeps its mode. fchmod reaches the object behind the descriptor, never a name.
extern "C" BOOL OrvSetFileAttributesByHandle(HANDLE file, DWORD attributes) {
  const int fd = FdFromHandle(file);
  struct stat status;
  if (fstat(fd, &status) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (!S_ISREG(status.st_mode))
    return TRUE;
  mode_t mode = status.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (mode != (status.st_mode & 07777) && fchmod(fd, mode) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}
