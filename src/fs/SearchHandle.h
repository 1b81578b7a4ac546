// SearchHandle: the owner of a directory or stream search handle (FindFirstFileW,
// FindFirstStreamW), closed with FindClose.
#ifndef SRC_FS_SEARCHHANDLE_H_
#define SRC_FS_SEARCHHANDLE_H_

#include "fs/UniqueHandle.h"
#include "interfaces/SystemApi.h"

// A search handle is invalid when it is INVALID_HANDLE_VALUE (all bits set).
struct SearchHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE handle) { return FindClose(handle) != FALSE; }
};

using SearchHandle = UniqueHandle<SearchHandleTraits>;

#endif  // SRC_FS_SEARCHHANDLE_H_
