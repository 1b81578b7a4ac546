// Folders and files beneath a folder handle, with no link followed at any level.
#include "fs/Beneath.h"

#include "fs/PathSyntax.h"
#include "text/WideString.h"

UniqueFileHandle OpenFolderChainBeneath(HANDLE root, const WCHAR* path, uint32_t length,
                                        bool create) {
  // Where the folders stand already (every item after the first of a folder), the system finds
  // the whole chain in one step; the walk below makes what is missing and names what is wrong.
  WideString component;
  component.AssignRange(path, length);
  UniqueFileHandle level(OrvOpenFolderPathBeneath(root, component.data()));
  if (level.IsValid())
    return level;
  level = UniqueFileHandle(OrvOpenFolderBeneath(root, OLESTR("."), /*create=*/FALSE));
  uint32_t start = 0;
  while (level.IsValid() && start < length) {
    uint32_t end = start;
    while (end < length && !IsSlash(path[end]))
      ++end;
    const uint32_t units = end - start;
    if (units > 0 && !(units == 1 && path[start] == u'.')) {
      component.AssignRange(path + start, units);
      level = UniqueFileHandle(OrvOpenFolderBeneath(level.Get(), component.data(), create));
    }
    start = end + 1;
  }
  return level;
}

bool RemoveFileOrLinkBeneath(HANDLE folder, const WCHAR* name) {
  const DWORD attributes = OrvGetFileAttributesBeneath(folder, name);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!is_link && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (OrvDeleteFileBeneath(folder, name))
    return true;
  // Gone meanwhile: the place is free.
  return GetLastError() == ERROR_FILE_NOT_FOUND;
}
