// Path syntax: pure tests and measures over Windows-style paths of UTF-16 units.
#include "fs/PathSyntax.h"

namespace {

const WCHAR kEmpty[] = {0};

const WCHAR* OrEmpty(const WCHAR* path) {
  return path != nullptr ? path : kEmpty;
}

bool IsAsciiLetter(WCHAR unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool IsLetterIgnoringCase(WCHAR unit, char16_t upper) {
  return unit == upper || unit == upper + (u'a' - u'A');
}

// \\ followed by `third` and a slash. Each test stops at the first unit that fails, so the
// terminator is never passed.
bool HasDoubleSlashPrefix(const WCHAR* path, WCHAR third) {
  return IsSlash(path[0]) && IsSlash(path[1]) && path[2] == third && IsSlash(path[3]);
}

// The length through the first slash at or after `start`, or 0 when the terminator comes first.
// REQUIRES: no terminator before `start`.
uint32_t LengthThroughSlashFrom(const WCHAR* path, uint32_t start) {
  const int32_t k = FirstSlashIndex(path + start);
  return k < 0 ? 0 : start + static_cast<uint32_t>(k) + 1;
}

}  // namespace

bool IsSlash(WCHAR unit) {
  return unit == u'\\' || unit == u'/';
}

int32_t FirstSlashIndex(const WCHAR* path) {
  path = OrEmpty(path);
  for (int32_t i = 0; path[i] != 0; ++i) {
    if (IsSlash(path[i]))
      return i;
  }
  return -1;
}

int32_t LastSlashIndex(const WideString& path) {
  for (uint32_t i = path.length(); i > 0; --i) {
    if (IsSlash(path[i - 1]))
      return static_cast<int32_t>(i - 1);
  }
  return -1;
}

int32_t StreamColonIndex(const WCHAR* path) {
  path = OrEmpty(path);
  int32_t colon = -1;
  for (int32_t i = HasDriveLetter(path) ? 2 : 0; path[i] != 0; ++i) {
    if (path[i] == u':') {
      if (colon < 0)
        colon = i;
    } else if (IsSlash(path[i])) {
      colon = -1;
    }
  }
  return colon;
}

bool HasDriveLetter(const WCHAR* path) {
  path = OrEmpty(path);
  return IsAsciiLetter(path[0]) && path[1] == u':';
}

bool StartsWithDriveRoot(const WCHAR* path) {
  path = OrEmpty(path);
  return HasDriveLetter(path) && IsSlash(path[2]);
}

bool HasExtendedPrefix(const WCHAR* path) {
  return HasDoubleSlashPrefix(OrEmpty(path), u'?');
}

bool HasDevicePrefix(const WCHAR* path) {
  return HasDoubleSlashPrefix(OrEmpty(path), u'.');
}

bool HasExtendedUncPrefix(const WCHAR* path) {
  path = OrEmpty(path);
  return HasExtendedPrefix(path) && IsLetterIgnoringCase(path[4], u'U') &&
         IsLetterIgnoringCase(path[5], u'N') && IsLetterIgnoringCase(path[6], u'C') &&
         IsSlash(path[7]);
}

bool IsBareDriveRoot(const WCHAR* path) {
  path = OrEmpty(path);
  const WCHAR* rest = HasExtendedPrefix(path) ? path + 4 : path;
  return StartsWithDriveRoot(rest) && rest[3] == 0;
}

uint32_t UncServerLength(const WCHAR* path) {
  path = OrEmpty(path);
  if (!IsSlash(path[0]) || !IsSlash(path[1]))
    return 0;
  uint32_t start = 2;
  if (HasExtendedUncPrefix(path)) {
    start = 8;
  } else if (path[2] == u'.' || path[2] == u'?') {
    return 0;  // a device or an extended path, not a share
  }
  return LengthThroughSlashFrom(path, start);
}

uint32_t UncShareLength(const WCHAR* after_slashes) {
  after_slashes = OrEmpty(after_slashes);
  const int32_t k1 = FirstSlashIndex(after_slashes);
  if (k1 < 0)
    return 0;
  const int32_t k2 = FirstSlashIndex(after_slashes + k1 + 1);
  if (k2 < 0)
    return 0;
  return static_cast<uint32_t>(k1 + k2 + 2);
}

uint32_t ExtendedRootLength(const WCHAR* path) {
  path = OrEmpty(path);
  if (!HasExtendedPrefix(path))
    return 0;  // keeps the scan inside a shorter text
  if (HasExtendedUncPrefix(path)) {
    // A share named without its final slash has no root at all; the first-component rule is
    // not tried for it.
    const uint32_t share = UncShareLength(path + 8);
    return share != 0 ? share + 8 : 0;
  }
  return LengthThroughSlashFrom(path, 4);
}

uint32_t RootLength(const WCHAR* path) {
  path = OrEmpty(path);
  if (HasDoubleSlashPrefix(path, u'.'))
    return 4;
  if (HasDoubleSlashPrefix(path, u'?'))
    return ExtendedRootLength(path);
  if (StartsWithDriveRoot(path))
    return 3;
  if (!IsSlash(path[0]))
    return 0;
  if (!IsSlash(path[1]))
    return 1;
  const uint32_t share = UncShareLength(path + 2);
  return share != 0 ? share + 2 : 0;
}

void AppendTrailingSlash(WideString* path) {
  const uint32_t length = path->length();
  if (length == 0 || IsSlash((*path)[length - 1]))
    return;
  path->AppendUnit(u'\\');
}
