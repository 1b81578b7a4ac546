// Windows attribute bits of POSIX file status (internal).
#ifndef ORVPLATFORM_SRC_ATTRIBUTES_H_
#define ORVPLATFORM_SRC_ATTRIBUTES_H_

#include <sys/stat.h>

#include "orvplatform/Win32Api.h"

namespace orvplatform {

// The attributes of a file, folder or other object that is not a symbolic link.
DWORD AttributesFromStatus(const struct stat& status);

// The attributes of the entry `name` in the folder `folder_fd` (or AT_FDCWD), without following
// a symbolic link: a link is FILE_ATTRIBUTE_REPARSE_POINT, with FILE_ATTRIBUTE_DIRECTORY when
// it points to a folder. Fills `status` with the entry's own status (lstat). On failure returns
// INVALID_FILE_ATTRIBUTES with errno set.
DWORD EntryAttributes(int folder_fd, const char* name, struct stat* status);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_ATTRIBUTES_H_
