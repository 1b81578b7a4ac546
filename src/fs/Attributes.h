// The attribute query and the application of attribute bits reported by an archive.
#ifndef SRC_FS_ATTRIBUTES_H_
#define SRC_FS_ATTRIBUTES_H_

#include <cstdint>

#include "interfaces/SystemApi.h"

// The path's attribute bits, or INVALID_FILE_ATTRIBUTES (0xFFFFFFFF) when the query fails (the
// reason is then in the thread's last error). A null path is the empty path.
uint32_t QueryAttributes(const WCHAR* path);

// The bits that ApplyAttributes hands to the system for a reported value. A value with any of
// the four top bits set carries more than attribute bits (archivers put a Unix mode in the high
// half), so only its low 14 bits are kept; any other value is passed on whole.
uint32_t AttributesToApply(uint32_t reported_attributes);

// Gives the file or folder the bits AttributesToApply(`reported_attributes`). Returns whether
// the system accepted them, with the reason in the thread's last error when it did not. A null
// path is the empty path.
bool ApplyAttributes(const WCHAR* path, uint32_t reported_attributes);

// ApplyAttributes for the file or folder open at `handle` (made by OrvCreateFileBeneath or
// opened by OrvOpenFolderBeneath): the object itself, whatever its name leads to by now.
bool ApplyAttributesThrough(HANDLE handle, uint32_t reported_attributes);

#endif  // SRC_FS_ATTRIBUTES_H_
