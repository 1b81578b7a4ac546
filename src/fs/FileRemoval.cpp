// DeleteFileForced: removal of a file, read-only or not.
#include "fs/FileRemoval.h"

#include "fs/Attributes.h"

namespace {

// Clears a file's read-only bit, which would make DeleteFileW fail, and then deletes the file.
const WCHAR kEmpty[] = {0};

}  // namespace

bool DeleteFileForced(const WCHAR* path) {
  if (path == nullptr)
    path = kEmpty;
  const uint32_t attributes = QueryAttributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    if (!SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY))
      return false;
  }
  // Folders and failed queries also arrive here, so this call sets their last error.
  return DeleteFileW(path) != FALSE;
}
