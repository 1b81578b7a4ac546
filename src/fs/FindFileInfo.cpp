// FindFileInfo: whether something exists at a path, and what it is.
#include "fs/FindFileInfo.h"

#include "common/UniqueHandle.h"
#include "fs/CaseFolding.h"
#include "fs/PathSyntax.h"
#include "fs/StreamFunctions.h"
#include "text/WideString.h"

namespace {

const WCHAR kEmpty[] = {0};
// The type suffix of the data streams that a lookup can match.
const char kDataSuffix[] = ":$DATA";
constexpr uint32_t kDataSuffixUnits = 6;

void ClearInfo(FileInfo* info) {
  info->size = 0;
  info->creation_time = {};
  info->last_access_time = {};
  info->last_write_time = {};
  info->attributes = 0;
  info->alternate_stream = false;
  info->name.Clear();
}

void FillFromEntry(FileInfo* info, const WIN32_FIND_DATAW& entry) {
  info->attributes = entry.dwFileAttributes;
  info->creation_time = entry.ftCreationTime;
  info->last_access_time = entry.ftLastAccessTime;
  info->last_write_time = entry.ftLastWriteTime;
  info->size = (uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
  info->alternate_stream = false;
  info->name.Assign(entry.cFileName);
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A bare drive root, a single slash or a share: a folder with no size or times of its own.
void FillAsRootFolder(FileInfo* info, DWORD attributes, const WideString& name) {
  ClearInfo(info);
  info->attributes = attributes;
  info->name.Assign(name);
}

bool HasWildcardInLastComponent(const WCHAR* path) {
  bool wildcard = false;
  for (; *path != 0; ++path) {
    if (IsSlash(*path)) {
      wildcard = false;
    } else if (*path == u'*' || *path == u'?') {
      wildcard = true;
    }
  }
  return wildcard;
}

uint32_t UnitCount(const WCHAR* text) {
  uint32_t units = 0;
  while (text[units] != 0)
    ++units;
  return units;
}

// Looks up the stream part that starts with the colon at `colon`. Returns true when it is
// found; false with `*give_up` set when the base cannot be looked up (the whole path then goes
// on as a path without a stream part); false otherwise, with the reason in the last error.
bool FindStream(FileInfo* info, const WCHAR* path, uint32_t colon, bool* give_up) {
  *give_up = false;
  // The name that the system lists for the wanted stream: :name:$DATA.
  WideString wanted(path + colon);
  const bool has_suffix =
      wanted.length() > kDataSuffixUnits &&
      EqualToAsciiIgnoringCase(wanted.data() + wanted.length() - kDataSuffixUnits, kDataSuffix);
  if (!has_suffix)
    wanted.AppendWidened(kDataSuffix);

  WideString base;
  base.AssignRange(path, colon);
  if (HasDriveLetter(base.data()) && (colon == 2 || (colon == 3 && base[2] == u'\\'))) {
    // The streams of a drive (C::s) or of its root (C:\:s): the drive itself is not looked up.
    ClearInfo(info);
    if (colon == 2)
      info->name.Assign(base);
  } else if (!FindFileInfo(info, base.data())) {
    *give_up = true;
    return false;
  }
  info->attributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  info->size = 0;

  const StreamFunctions functions = LoadedStreamFunctions();
  WIN32_FIND_STREAM_DATA stream = {};
  SearchHandle search;
  if (functions.find_first == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  } else {
    SetLastError(ERROR_SUCCESS);
    search = SearchHandle(functions.find_first(base.data(), FindStreamInfoStandard, &stream,
                                               /*flags=*/0));
  }
  if (search.IsValid()) {
    for (;;) {
      if (EqualIgnoringCase(stream.cStreamName, wanted.data())) {
        // :name:$DATA is reported as :name; the main stream (::$DATA, 7 units) whole.
        uint32_t units = UnitCount(stream.cStreamName);
        if (units >= kDataSuffixUnits + 2)
          units -= kDataSuffixUnits;
        WideString listed;
        listed.AssignRange(stream.cStreamName, units);
        info->name.Append(listed);
        info->size = static_cast<uint64_t>(stream.StreamSize.QuadPart);
        info->alternate_stream = true;
        return true;
      }
      if (functions.find_next == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        break;
      }
      if (!functions.find_next(search.Get(), &stream))
        break;
    }
  }
  // The end of the list means that the file has no such stream.
  if (GetLastError() == ERROR_HANDLE_EOF)
    SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

// A share named without a final slash: its own "." entry describes it when the search lists it
// first; otherwise it counts when it lists anything or the attribute query calls it a folder.
// Returns false when neither says so, and the path goes on to the plain search.
bool FindShare(FileInfo* info, const WCHAR* path, uint32_t server_units) {
  const WideString share_name(path + server_units);
  WideString pattern(path);
  pattern.AppendUnit(u'\\');
  pattern.AppendUnit(u'*');
  WIN32_FIND_DATAW entry = {};
  SearchHandle search(FindFirstFileW(pattern.data(), &entry));
  if (search.IsValid()) {
    FillFromEntry(info, entry);
    if (entry.cFileName[0] == u'.' && entry.cFileName[1] == 0) {
      info->name.Assign(share_name);
      return true;
    }
  }
  const DWORD attributes = GetFileAttributesW(path);
  if (!search.IsValid() && !IsFolder(attributes))
    return false;
  FillAsRootFolder(info,
                   attributes != INVALID_FILE_ATTRIBUTES ? attributes : FILE_ATTRIBUTE_DIRECTORY,
                   share_name);
  return true;
}

}  // namespace

bool FindFileInfo(FileInfo* info, const WCHAR* path) {
  if (path == nullptr)
    path = kEmpty;

  // An alternate data stream: a colon after the last slash with something after it.
  const int32_t colon = StreamColonIndex(path);
  if (colon >= 0 && path[colon + 1] != 0) {
    bool give_up = false;
    if (FindStream(info, path, static_cast<uint32_t>(colon), &give_up))
      return true;
    if (!give_up)
      return false;
  }

  // A bare drive root, named as written (the two units after any prefix).
  if (IsBareDriveRoot(path)) {
    const DWORD attributes = GetFileAttributesW(path);
    if (IsFolder(attributes)) {
      WideString drive;
      drive.AssignRange(path + (HasExtendedPrefix(path) ? 4 : 0), 2);
      FillAsRootFolder(info, attributes, drive);
      return true;
    }
  } else if (IsSlash(path[0])) {
    if (path[1] == 0) {
      // A slash alone: the root of the current drive.
      const DWORD attributes = GetFileAttributesW(path);
      if (IsFolder(attributes)) {
        FillAsRootFolder(info, attributes, WideString());
        return true;
      }
    } else {
      // A network share named without its final slash: \\server\share, \\?\UNC\server\share.
      const uint32_t server_units = UncServerLength(path);
      if (server_units != 0 && path[server_units] != 0 &&
          FirstSlashIndex(path + server_units) < 0 && FindShare(info, path, server_units)) {
        return true;
      }
    }
  }

  // Everything else, and whatever the cases above did not confirm: the directory search. It
  // takes the path literally: with a wildcard in the last component it would answer for
  // whichever entry matched first (an archive item named "*" would find the folder's first
  // entry), and such names cannot be files on Windows.
  if (HasWildcardInLastComponent(path)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  WIN32_FIND_DATAW entry = {};
  const SearchHandle search(FindFirstFileW(path, &entry));
  if (!search.IsValid())
    return false;
  FillFromEntry(info, entry);
  return true;
}
