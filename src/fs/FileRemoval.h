// DeleteFileForced: removal of a file, read-only or not.
#ifndef SRC_FS_FILEREMOVAL_H_
#define SRC_FS_FILEREMOVAL_H_

#include "interfaces/SystemApi.h"

// Deletes the file at `path`, first clearing its read-only bit when it has one. A folder is
// never changed and never removed (the result is then false). Returns whether the file was
// deleted, with the reason in the thread's last error when it was not; when the deletion fails
// after the read-only bit was cleared, the bit stays cleared. A symbolic link is removed itself,
// never what it points to; a link to a folder counts as a folder, as a directory link does on
// Windows. A null path is the empty path, which names nothing.
bool DeleteFileForced(const WCHAR* path);

#endif  // SRC_FS_FILEREMOVAL_H_
