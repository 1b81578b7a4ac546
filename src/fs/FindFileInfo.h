// FindFileInfo: whether something exists at a path, and what it is.
#ifndef SRC_FS_FINDFILEINFO_H_
#define SRC_FS_FINDFILEINFO_H_

#include "fs/FileInfo.h"
#include "interfaces/SystemApi.h"

// Looks `path` up and fills `info` with its size, times, attributes and name. Besides files and
// folders it answers for an alternate data stream (file.txt:s, file.txt:s:$DATA,
// file.txt::$DATA), a bare drive root (C:\, \\?\C:\), a single slash and a network share named
// without a final slash (\\server\share, \\?\UNC\server\share), which a directory search alone
// cannot describe. Returns false when nothing is there, with the reason in the thread's last
// error: ERROR_FILE_NOT_FOUND for a stream that the file lacks, ERROR_CALL_NOT_IMPLEMENTED when
// the system cannot enumerate streams, else the directory search's code. A null path is looked
// up as the empty path. Symbolic links are described, not followed. The path is taken
// literally: a wildcard ('*' or '?') in its last component fails with ERROR_INVALID_NAME.
//
// Thread safety: any thread; it keeps no state and every search it opens is closed before it
// returns.
// REQUIRES: info is not null.
bool FindFileInfo(FileInfo* info, const WCHAR* path);

#endif  // SRC_FS_FINDFILEINFO_H_
