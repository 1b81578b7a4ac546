// File descriptors wrapped in HANDLE values (internal).
#ifndef ORVPLATFORM_SRC_FILEHANDLES_H_
#define ORVPLATFORM_SRC_FILEHANDLES_H_

#include <cstdint>

#include "ShareModes.h"
#include "orvplatform/Win32Api.h"

namespace orvplatform {

// A file HANDLE is its descriptor plus one, so that descriptor 0 is not the null handle and
// INVALID_HANDLE_VALUE (-1) stands for no descriptor; anything else gives -1 (EBADF later).
inline HANDLE HandleFromFd(int fd) {
  return reinterpret_cast<HANDLE>(intptr_t{fd} + 1);
}

inline int FdFromHandle(HANDLE handle) {
  const intptr_t value = reinterpret_cast<intptr_t>(handle) - 1;
  return value >= 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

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
