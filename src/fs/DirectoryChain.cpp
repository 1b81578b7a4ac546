// CreateDirectoryChain: creation of a folder together with every missing parent.
#include "fs/DirectoryChain.h"

#include "fs/Attributes.h"
#include "fs/FileInfo.h"
#include "fs/FindFileInfo.h"
#include "fs/PathSyntax.h"
#include "text/WideString.h"

namespace {

const WCHAR kEmpty[] = {0};

bool MakeFolder(const WideString& path) {
  return CreateDirectoryW(path.data(), /*security_attributes=*/nullptr) != FALSE;
}

}  // namespace

bool CreateDirectoryChain(const WCHAR* path) {
  if (path == nullptr)
    path = kEmpty;
  const uint32_t attributes = QueryAttributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  // A drive root that is not there cannot be made.
  if (IsBareDriveRoot(path))
    return false;
  const uint32_t root_length = RootLength(path);

  WideString level(path);
  if (level.length() != 0 && IsSlash(level[level.length() - 1])) {
    if (level.length() == 1)
      return true;
    level.Truncate(level.length() - 1);
  }
  const WideString target(level);

  // Walk back towards the root until a level is made or found to be a folder already.
  for (;;) {
    if (MakeFolder(level))
      break;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      FileInfo found;
      if (FindFileInfo(&found, level.data())) {
        if ((found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
          break;
        return false;  // a file stands at this level
      }
      // Gone again meanwhile: counts as missing.
    }
    const int32_t slash = LastSlashIndex(level);
    // Stop at a path without a parent, at the server part of a network path, and at the root
    // prefix, which is never created.
    if (slash < 1 || (slash == 1 && IsSlash(level[0])) ||
        static_cast<uint32_t>(slash) + 1 <= root_length) {
      return false;
    }
    level.Truncate(static_cast<uint32_t>(slash));
  }

  // Walk forward, making every level below the one that stands.
  uint32_t position = level.length();
  while (position < target.length()) {
    const int32_t next_slash = FirstSlashIndex(target.data() + position + 1);
    position = next_slash < 0 ? target.length() : position + 1 + static_cast<uint32_t>(next_slash);
    level.AssignRange(target.data(), position);
    if (!MakeFolder(level))
      return false;
  }
  return true;
}
