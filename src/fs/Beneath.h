// Folders and files beneath a folder handle, with no link followed at any level.
#ifndef SRC_FS_BENEATH_H_
#define SRC_FS_BENEATH_H_

#include <cstdint>

#include "common/UniqueHandle.h"
#include "interfaces/SystemApi.h"
#include "orvplatform/BeneathApi.h"

// The longest item path, in UTF-16 units, that extraction accepts: the Windows limit of an
// extended-length path. Longer names are refused before anything is made, which also bounds the
// work that one name costs.
constexpr uint32_t kMaxItemPathUnits = 32767;

// The folder named by the first `length` units of `path`, opened beneath `root` one component
// at a time (either separator splits; empty and "." components are skipped), each level made
// when missing if `create`. Every level is visited once, so the cost is linear in `length`. An
// invalid handle on failure, with the reason in the thread's last error:
// ERROR_CANT_RESOLVE_FILENAME when a symbolic link (or other reparse point) stands at a level,
// ERROR_DIRECTORY when a file does, ERROR_INVALID_NAME for a ".." component.
UniqueFileHandle OpenFolderChainBeneath(HANDLE root, const WCHAR* path, uint32_t length,
                                        bool create);

// Removes whatever file or symbolic link stands at `name` in `folder`, read-only or not, without
// changing the file itself (another hard link may name it). True when nothing stands there
// afterwards; false for a folder, FIFO, socket or device (which is never opened), or when the
// system refuses the removal, with the reason in the thread's last error.
bool RemoveFileOrLinkBeneath(HANDLE folder, const WCHAR* name);

#endif  // SRC_FS_BENEATH_H_
