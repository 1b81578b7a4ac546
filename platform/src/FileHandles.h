// File descriptors wrapped in HANDLE values (internal).
#ifndef ORVPLATFORM_SRC_FILEHANDLES_H_
#define ORVPLATFORM_SRC_FILEHANDLES_H_

#include "ShareModes.h"
#include "orvplatform/Win32Api.h"

namespace orvplatform {

// A file HANDLE names one open of a descriptor: the descriptor and a serial number that no
// other open of the same descriptor number gets. So a handle that was closed stays invalid
// (ERROR_INVALID_HANDLE, through EBADF) even after Linux has given its number to a new open.
// Thread-safe.

// A new handle for the open descriptor `fd` (>= 0), which the handle now stands for.
HANDLE HandleFromFd(int fd);
// The descriptor of a live handle; -1 for anything else (a closed, foreign or invalid handle).
int FdFromHandle(HANDLE handle);
// Ends the handle and gives back its descriptor, still open (-1 when the handle is not live):
// after this no call accepts the handle, whatever becomes of the descriptor.
int TakeFdFromHandle(HANDLE handle);

// An open descriptor, closed (and its share registration dropped) on destruction unless
// released. Not thread-safe.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0)
      UnregisterAndClose(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_FILEHANDLES_H_
