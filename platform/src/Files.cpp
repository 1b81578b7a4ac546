// CreateFileW, ReadFile, WriteFile, SetFilePointer, SetEndOfFile, GetFileSize,
// GetFileInformationByHandle, SetFileTime and CloseHandle over file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "Attributes.h"
#include "ErrorMapping.h"
#include "FileHandles.h"
#include "PathConversion.h"
#include "ShareModes.h"
#include "orvplatform/Win32Api.h"

namespace orvplatform {
namespace {

constexpr DWORD kGenericAll = 0x10000000u;
constexpr DWORD kFileReadData = 0x0001u;
constexpr DWORD kFileWriteData = 0x0002u;
constexpr DWORD kFileAppendData = 0x0004u;
constexpr DWORD kDelete = 0x00010000u;
// The largest request that read() and write() carry out whole on Linux.
constexpr size_t kMaxTransferBytes = 0x7FFFF000;

int AccessFlags(DWORD desired_access) {
  const bool read = desired_access & (GENERIC_READ | kGenericAll | kFileReadData);
  const bool write =
      desired_access & (GENERIC_WRITE | kGenericAll | kFileWriteData | kFileAppendData);
  if (read && write)
    return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

// The error of a read or write refused with EBADF: a handle opened without that access is
// ERROR_ACCESS_DENIED on Windows, a handle that is no open file ERROR_INVALID_HANDLE.
DWORD TransferError(int fd, int error_number) {
  if (error_number == EBADF && fcntl(fd, F_GETFD) != -1)
    return ERROR_ACCESS_DENIED;
  return Win32ErrorFromErrno(error_number);
}

// Opens without blocking, so that a FIFO with no writer does not hold the caller forever (on
// Windows, CreateFileW never waits so); the handle then blocks on reads and writes as usual.
int OpenFile(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1)
    return -1;
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags == -1 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) == -1) {
    const int error_number = errno;
    close(fd);
    errno = error_number;
    return -1;
  }
  return fd;
}

// Opens `path` as the creation disposition says, without truncating: `truncate` tells whether
// the file must be emptied once the share modes allow the open, and `existed` whether OPEN_ALWAYS
// or CREATE_ALWAYS found the file already there. Returns -1 with errno set on failure.
int OpenWithDisposition(const std::string& path, int access_flags, DWORD disposition, mode_t mode,
                        bool* truncate, bool* existed) {
  *truncate = false;
  *existed = false;
  switch (disposition) {
    case CREATE_NEW:
      return OpenFile(path, access_flags | O_CREAT | O_EXCL, mode);
    case OPEN_EXISTING:
      return OpenFile(path, access_flags, mode);
    case TRUNCATE_EXISTING:
      *truncate = true;
      return OpenFile(path, access_flags, mode);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      // Creating exclusively first tells whether the name was there, as Windows reports it.
      const int fd = OpenFile(path, access_flags | O_CREAT | O_EXCL, mode);
      if (fd != -1 || errno != EEXIST)
        return fd;
      *existed = true;
      *truncate = disposition == CREATE_ALWAYS;
      return OpenFile(path, access_flags | O_CREAT, mode);
    }
    default:
      errno = EINVAL;
      return -1;
  }
}

// The access kinds of `desired_access` that share modes govern.
DWORD ShareAccess(DWORD desired_access) {
  const int flags = AccessFlags(desired_access);
  DWORD access = 0;
  if (desired_access & (GENERIC_READ | kGenericAll | kFileReadData))
    access |= kShareAccessRead;
  if (flags != O_RDONLY)
    access |= kShareAccessWrite;
  if (desired_access & (kGenericAll | kDelete))
    access |= kShareAccessDelete;
  return access;
}

// A FILETIME that asks for a change: null, zero and all bits set leave the time alone.
struct timespec TimespecFromFileTime(const FILETIME* time) {
  struct timespec result = {0, UTIME_OMIT};
  if (time == nullptr || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0) ||
      (time->dwLowDateTime == 0xFFFFFFFFu && time->dwHighDateTime == 0xFFFFFFFFu)) {
    return result;
  }
  int64_t seconds;
  int64_t nanoseconds;
  UnixFromFileTime(*time, &seconds, &nanoseconds);
  result.tv_sec = static_cast<time_t>(seconds);
  result.tv_nsec = static_cast<long>(nanoseconds);
  return result;
}

}  // namespace
}  // namespace orvplatform

using orvplatform::FdFromHandle;

// Share modes are honoured among the opens of this process (Linux locks no file for others):
// an open that an earlier one's share mode refuses, or whose share mode refuses an earlier
// one's access, fails with ERROR_SHARING_VIOLATION before the file is changed.
extern "C" HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                              LPSECURITY_ATTRIBUTES /*security_attributes*/,
                              DWORD creation_disposition, DWORD flags_and_attributes,
                              HANDLE /*template_file*/) {
  const int access_flags = orvplatform::AccessFlags(desired_access);
  if (creation_disposition < CREATE_NEW || creation_disposition > TRUNCATE_EXISTING ||
      (creation_disposition == TRUNCATE_EXISTING && access_flags == O_RDONLY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path;
  if (!orvplatform::PosixPath(file_name == nullptr ? u"" : file_name, &path))
    return INVALID_HANDLE_VALUE;
  // A new file gets the read-only attribute it asks for; the umask applies either way.
  const mode_t mode = (flags_and_attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  bool truncate = false;
  bool existed = false;
  orvplatform::ScopedFd fd(orvplatform::OpenWithDisposition(
      path, access_flags, creation_disposition, mode, &truncate, &existed));
  if (fd.get() == -1) {
    if (errno == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else {
      orvplatform::SetLastErrorForPath(errno, path);
    }
    return INVALID_HANDLE_VALUE;
  }
  struct stat status;
  if (fstat(fd.get(), &status) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  // A folder opens for reading on Linux; Windows refuses it without backup semantics.
  if (S_ISDIR(status.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  {
    orvplatform::ShareTableLock lock;
    if (!orvplatform::RegisterOpenFile(lock, fd.get(), status.st_dev, status.st_ino,
                                       orvplatform::ShareAccess(desired_access), share_mode)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;  // The lock goes before the guard closes the descriptor.
    }
  }
  if (truncate) {
    // A handle without write access still empties the file, as CREATE_ALWAYS does on Windows.
    const int result =
        access_flags == O_RDONLY ? ::truncate(path.c_str(), 0) : ftruncate(fd.get(), 0);
    if (result != 0) {
      orvplatform::SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return orvplatform::HandleFromFd(fd.release());
}

extern "C" BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read,
                         LPOVERLAPPED overlapped) {
  if (bytes_read != nullptr)
    *bytes_read = 0;
  if (overlapped != nullptr || (buffer == nullptr && bytes_to_read != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int fd = FdFromHandle(file);
  // Windows reads a file to the request's end or the file's; read() may stop short.
  DWORD total = 0;
  while (total < bytes_to_read) {
    const size_t request = std::min<size_t>(bytes_to_read - total, orvplatform::kMaxTransferBytes);
    const ssize_t got = read(fd, static_cast<char*>(buffer) + total, request);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      SetLastError(orvplatform::TransferError(fd, errno));
      if (bytes_read != nullptr)
        *bytes_read = total;
      return FALSE;
    }
    if (got == 0)
      break;
    total += static_cast<DWORD>(got);
  }
  if (bytes_to_read == 0 && fcntl(fd, F_GETFD) == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (bytes_read != nullptr)
    *bytes_read = total;
  return TRUE;
}

extern "C" BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written,
                          LPOVERLAPPED overlapped) {
  if (bytes_written != nullptr)
    *bytes_written = 0;
  if (overlapped != nullptr || (buffer == nullptr && bytes_to_write != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int fd = FdFromHandle(file);
  if (bytes_to_write == 0 && fcntl(fd, F_GETFD) == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  while (total < bytes_to_write) {
    const size_t request = std::min<size_t>(bytes_to_write - total, orvplatform::kMaxTransferBytes);
    const ssize_t put = write(fd, static_cast<const char*>(buffer) + total, request);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      SetLastError(orvplatform::TransferError(fd, errno));
      if (bytes_written != nullptr)
        *bytes_written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(put);
  }
  if (bytes_written != nullptr)
    *bytes_written = total;
  return TRUE;
}

extern "C" DWORD SetFilePointer(HANDLE file, LONG distance_low, PLONG distance_high,
                                DWORD move_method) {
  const int fd = FdFromHandle(file);
  int64_t distance = distance_low;  // Without a high half, the low half is signed.
  if (distance_high != nullptr) {
    distance =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                             static_cast<uint32_t>(distance_low));
  }
  int64_t base;
  switch (move_method) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = lseek(fd, 0, SEEK_CUR);
      break;
    case FILE_END: {
      struct stat status;
      base = fstat(fd, &status) == 0 ? status.st_size : -1;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  if ((distance > 0 && base > INT64_MAX - distance)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const int64_t target = base + distance;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high half the position must fit in 32 bits.
  if (distance_high == nullptr && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(fd, target, SEEK_SET) < 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  if (distance_high != nullptr) {
    *distance_high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  }
  // Callers tell a low half of 0xFFFFFFFF from a failure by a last error of 0.
  if (static_cast<DWORD>(target) == INVALID_SET_FILE_POINTER)
    SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

extern "C" BOOL SetEndOfFile(HANDLE file) {
  const int fd = FdFromHandle(file);
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((status_flags & O_ACCMODE) == O_RDONLY) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(fd, position) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD GetFileSize(HANDLE file, LPDWORD file_size_high) {
  struct stat status;
  if (fstat(FdFromHandle(file), &status) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return INVALID_FILE_SIZE;
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (file_size_high != nullptr)
    *file_size_high = static_cast<DWORD>(size >> 32);
  // Callers tell a low half of 0xFFFFFFFF from a failure by a last error of 0.
  if (static_cast<DWORD>(size) == INVALID_FILE_SIZE)
    SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

extern "C" BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
  if (information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat status;
  if (fstat(FdFromHandle(file), &status) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  const uint64_t index = static_cast<uint64_t>(status.st_ino);
  information->dwFileAttributes = orvplatform::AttributesFromStatus(status);
  information->ftCreationTime =
      orvplatform::FileTimeFromUnix(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
  information->ftLastAccessTime =
      orvplatform::FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
  information->ftLastWriteTime =
      orvplatform::FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  information->dwVolumeSerialNumber = static_cast<DWORD>(status.st_dev);
  information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  information->nFileSizeLow = static_cast<DWORD>(size);
  information->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
  information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  information->nFileIndexLow = static_cast<DWORD>(index);
  return TRUE;
}

// Linux keeps no settable creation time, so `creation_time` is accepted and not stored.
extern "C" BOOL SetFileTime(HANDLE file, const FILETIME* /*creation_time*/,
                            const FILETIME* last_access_time, const FILETIME* last_write_time) {
  const struct timespec times[2] = {orvplatform::TimespecFromFileTime(last_access_time),
                                    orvplatform::TimespecFromFileTime(last_write_time)};
  if (futimens(FdFromHandle(file), times) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// INVALID_HANDLE_VALUE is the current process's own handle on Windows, whose close does nothing
// and succeeds.
extern "C" BOOL CloseHandle(HANDLE object) {
  if (object == INVALID_HANDLE_VALUE)
    return TRUE;
  // The handle ends here whatever close() reports: Linux has released the descriptor by then,
  // and its number may already belong to another open. So close() is never retried.
  const int fd = orvplatform::TakeFdFromHandle(object);
  if (fd == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (orvplatform::UnregisterAndClose(fd) != 0 && errno != EINTR) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// Regular files and folders are disk files, as Windows reports them; character and block devices
// are character files (Linux opens them by name, Windows only through device paths); FIFOs and
// sockets are pipes.
extern "C" DWORD GetFileType(HANDLE file) {
  struct stat status;
  if (fstat(FdFromHandle(file), &status) != 0) {
    orvplatform::SetLastErrorFromErrno(errno);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
    return FILE_TYPE_DISK;
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    return FILE_TYPE_CHAR;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
    return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}
