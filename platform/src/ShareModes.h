// Windows share modes among the files that this process opened through CreateFileW (internal).
#ifndef ORVPLATFORM_SRC_SHAREMODES_H_
#define ORVPLATFORM_SRC_SHAREMODES_H_

#include <sys/types.h>

#include "orvplatform/Win32Api.h"

namespace orvplatform {

// Access kinds that share modes govern.
constexpr DWORD kShareAccessRead = 1;
constexpr DWORD kShareAccessWrite = 2;
constexpr DWORD kShareAccessDelete = 4;

// Holds the lock of the table of open files for its lifetime, so that a check and the change
// that depends on it happen as one. Not reentrant: one at a time per thread.
class ShareTableLock {
 public:
  ShareTableLock();
  ~ShareTableLock();
  ShareTableLock(const ShareTableLock&) = delete;
  ShareTableLock& operator=(const ShareTableLock&) = delete;
};

// Registers the open descriptor `fd` of the file (`device`, `inode`) with its access kinds and
// FILE_SHARE_* bits, unless an open of the same file refuses that access or the new share mode
// refuses an access that an open already has: then returns false and registers nothing.
bool RegisterOpenFile(const ShareTableLock& lock, int fd, dev_t device, ino_t inode, DWORD access,
                      DWORD share_mode);

// Whether every registered open of (`device`, `inode`) allows deletion.
bool DeletionAllowed(const ShareTableLock& lock, dev_t device, ino_t inode);

// Forgets the registration of `fd`, if any, and closes it; returns close()'s result.
// Thread-safe.
int UnregisterAndClose(int fd);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_SHAREMODES_H_
