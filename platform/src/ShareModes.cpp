// Windows share modes among the files that this process opened through CreateFileW.
#include "ShareModes.h"

#include <unistd.h>

#include <mutex>
#include <vector>

namespace orvplatform {
namespace {

struct OpenFileRecord {
  int fd;
  dev_t device;
  ino_t inode;
  DWORD access;
  DWORD share_mode;
};

// The open files; made once and never destroyed, so that nothing runs when the library is
// unloaded. Guarded by TableMutex().
std::vector<OpenFileRecord>& Table() {
  static auto* table = new std::vector<OpenFileRecord>;
  return *table;
}

std::mutex& TableMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Whether an open with `access` may coexist with an open that allows only `share_mode`.
bool ShareAllows(DWORD share_mode, DWORD access) {
  if ((access & kShareAccessRead) && !(share_mode & FILE_SHARE_READ))
    return false;
  if ((access & kShareAccessWrite) && !(share_mode & FILE_SHARE_WRITE))
    return false;
  if ((access & kShareAccessDelete) && !(share_mode & FILE_SHARE_DELETE))
    return false;
  return true;
}

}  // namespace

ShareTableLock::ShareTableLock() {
  TableMutex().lock();
}

ShareTableLock::~ShareTableLock() {
  TableMutex().unlock();
}

bool RegisterOpenFile(const ShareTableLock& /*lock*/, int fd, dev_t device, ino_t inode,
                      DWORD access, DWORD share_mode) {
  std::vector<OpenFileRecord>& table = Table();
  // An open without data access takes no part in sharing, as on Windows.
  if (access == 0)
    share_mode = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (const OpenFileRecord& open : table) {
    if (access == 0)
      break;
    if (open.device != device || open.inode != inode)
      continue;
    if (!ShareAllows(open.share_mode, access) || !ShareAllows(share_mode, open.access)) {
      return false;
    }
  }
  table.push_back({fd, device, inode, access, share_mode});
  return true;
}

bool DeletionAllowed(const ShareTableLock& /*lock*/, dev_t device, ino_t inode) {
  for (const OpenFileRecord& open : Table()) {
    if (open.device == device && open.inode == inode &&
        !ShareAllows(open.share_mode, kShareAccessDelete)) {
      return false;
    }
  }
  return true;
}

int UnregisterAndClose(int fd) {
  {
    ShareTableLock lock;
    std::vector<OpenFileRecord>& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
      if (it->fd == fd) {
        table.erase(it);
        break;
      }
    }
  }
  return close(fd);
}

}  // namespace orvplatform
