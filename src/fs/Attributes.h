// The attribute query and the application of attribute bits reported by an archive.
#ifndef SRC_FS_ATTRIBUTES_H_
#define SRC_FS_ATTRIBUTES_H_

#include <cstdint>

#include "interfaces/SystemApi.h"

// The path's attribute bits, or INVALID_FILE_ATTRIBUTES (0xFFFFFFFF) when the query fails (the
// reason is then in the thread's last error). A null path is the empty path.
uint32_t QueryAttributes(const WCHAR* path);

// Gives the file or folder the attribute bits `attributes`. A value with any of the four top
// bits set carries more than attribute bits (archivers put a Unix mode there), so only its low
// 14 bits are applied; any other value is passed on whole. Returns whether the system accepted
// the bits, with the reason in the thread's last error when it did not.
bool ApplyAttributes(const WCHAR* path, uint32_t attributes);

#endif  // SRC_FS_ATTRIBUTES_H_
