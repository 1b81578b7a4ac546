// CreateDirectoryChain: creation of a folder together with every missing parent.
#ifndef SRC_FS_DIRECTORYCHAIN_H_
#define SRC_FS_DIRECTORYCHAIN_H_

#include "interfaces/SystemApi.h"

// Makes the folder `path` (one final slash is ignored) and every missing folder above it.
// Returns true when a folder stands at the path afterwards, made now or there already. Returns
// false, with the reason in the thread's last error, when a file stands at the path or at one
// of its levels, when no level can be made down from the root prefix (which is never created:
// a drive root, a share, a device), or when a level cannot be made on the way forward; folders
// made before that failure stay. A relative path is made under the working directory. A null
// path is the empty path, which names nothing. Thread safety: any thread; the disk may change
// meanwhile, and the result then follows the system calls.
bool CreateDirectoryChain(const WCHAR* path);

#endif  // SRC_FS_DIRECTORYCHAIN_H_
