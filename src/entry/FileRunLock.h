// FileRunLock: one file or folder run at a time in the process.
#ifndef SRC_ENTRY_FILERUNLOCK_H_
#define SRC_ENTRY_FILERUNLOCK_H_

#include <mutex>

// Held by a file or folder function for its whole length, from before its first step that
// depends on the working directory (resolving a relative path, making a relative folder) until
// the working directory has been given back and the default output name cleared. Those two
// belong to the process, so only the holder may read or change them; memory runs use neither
// and never take the lock.
//
// Thread safety: the constructor waits until no other thread holds the lock. Not reentrant:
// nothing that runs under it may call a file or folder function.
class FileRunLock {
 public:
  FileRunLock();
  FileRunLock(const FileRunLock&) = delete;
  FileRunLock& operator=(const FileRunLock&) = delete;

 private:
  std::lock_guard<std::mutex> guard_;
};

#endif  // SRC_ENTRY_FILERUNLOCK_H_
