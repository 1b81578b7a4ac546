// FindFirstFileW, FindNextFileW and FindClose over lstat and opendir.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Attributes.h"
#include "ErrorMapping.h"
#include "PathConversion.h"
#include "orvplatform/Win32Api.h"

namespace orvplatform {
namespace {

constexpr DWORD kReparseTagSymlink = 0xA000000Cu;

// One directory search, the object behind a find handle. A literal search has no folder stream
// and lists its one entry at the start. Owns `folder`; used by one thread at a time, as a
// Windows find handle is.
struct FindRecord {
  FindRecord() = default;
  FindRecord(const FindRecord&) = delete;
  FindRecord& operator=(const FindRecord&) = delete;
  ~FindRecord() {
    if (folder != nullptr)
      closedir(folder);
  }

  DIR* folder = nullptr;
  int entries_listed = 0;  // "." and ".." come first, then the folder stream's other names.
};

// The live searches. A handle is looked up here before it is used, so that a file handle, a
// closed search or any other value is refused without being read. Made once and never
// destroyed, so that nothing runs when the library is unloaded; guarded by SearchesMutex().
std::set<const void*>& Searches() {
  static auto* searches = new std::set<const void*>;
  return *searches;
}

std::mutex& SearchesMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

HANDLE AddSearch(std::unique_ptr<FindRecord> record) {
  std::lock_guard<std::mutex> lock(SearchesMutex());
  Searches().insert(record.get());
  return record.release();
}

FindRecord* RecordFromHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(SearchesMutex());
  return Searches().count(handle) != 0 ? static_cast<FindRecord*>(handle) : nullptr;
}

// Ends the search behind `handle`; false when it is none.
bool RemoveSearch(HANDLE handle) {
  {
    std::lock_guard<std::mutex> lock(SearchesMutex());
    if (Searches().erase(handle) == 0)
      return false;
  }
  delete static_cast<FindRecord*>(handle);
  return true;
}

void FillFindData(const std::string& name, DWORD attributes, const struct stat& status,
                  WIN32_FIND_DATAW* data) {
  std::memset(data, 0, sizeof(*data));
  data->dwFileAttributes = attributes;
  data->ftCreationTime = FileTimeFromUnix(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
  data->ftLastAccessTime = FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
  data->ftLastWriteTime = FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  // Windows reports no size for folders and links.
  if (S_ISREG(status.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    data->dwReserved0 = kReparseTagSymlink;
  const std::u16string wide = Utf16FromPosixName(name);
  const size_t units = std::min<size_t>(wide.size(), MAX_PATH - 1);
  wide.copy(data->cFileName, units);
}

// Lists the next entry of a folder search; false with ERROR_NO_MORE_FILES after the last.
bool NextEntry(FindRecord* record, WIN32_FIND_DATAW* data) {
  if (record->folder == nullptr) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  const int folder_fd = dirfd(record->folder);
  while (true) {
    std::string name;
    if (record->entries_listed < 2) {
      name.assign(static_cast<size_t>(record->entries_listed + 1), '.');  // "." then ".."
    } else {
      errno = 0;
      const struct dirent* entry = readdir(record->folder);
      if (entry == nullptr) {
        if (errno != 0) {
          SetLastErrorFromErrno(errno);
        } else {
          SetLastError(ERROR_NO_MORE_FILES);
        }
        return false;
      }
      name = entry->d_name;
      if (name == "." || name == "..")
        continue;
    }
    ++record->entries_listed;
    struct stat status;
    const DWORD attributes = EntryAttributes(folder_fd, name.c_str(), &status);
    // An entry removed since the folder was read is no longer there to list.
    if (attributes == INVALID_FILE_ATTRIBUTES)
      continue;
    FillFindData(name, attributes, status, data);
    return true;
  }
}

}  // namespace
}  // namespace orvplatform

// "folder\*" (or "folder/*", "*" alone, and "*.*", which matches every name on Windows) lists
// the folder's entries, "." and ".." first.
// Any other text is one literal name, looked up without following a final symbolic link; other
// wildcard characters are taken literally, as Linux allows them in names.
extern "C" HANDLE FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data) {
  if (find_data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path;
  if (!orvplatform::PosixPath(file_name == nullptr ? u"" : file_name, &path))
    return INVALID_HANDLE_VALUE;
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (last.empty()) {
    // A final separator names no entry; ENOENT tells a missing parent from a missing name.
    orvplatform::SetLastErrorForPath(ENOENT, path);
    return INVALID_HANDLE_VALUE;
  }
  auto record = std::make_unique<orvplatform::FindRecord>();
  if (last == "*" || last == "*.*") {
    const std::string folder_path = slash == std::string::npos ? std::string(".")
                                    : slash == 0               ? std::string("/")
                                                               : path.substr(0, slash);
    record->folder = opendir(folder_path.c_str());
    if (record->folder == nullptr) {
      const int error_number = errno;
      // The folder searched is the parent of the pattern, so a missing one is a missing path.
      SetLastError(error_number == ENOENT ? ERROR_PATH_NOT_FOUND
                                          : orvplatform::Win32ErrorFromErrno(error_number));
      return INVALID_HANDLE_VALUE;
    }
    if (!orvplatform::NextEntry(record.get(), find_data)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    struct stat status;
    const DWORD attributes = orvplatform::EntryAttributes(AT_FDCWD, path.c_str(), &status);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      orvplatform::SetLastErrorForPath(errno, path);
      return INVALID_HANDLE_VALUE;
    }
    orvplatform::FillFindData(last, attributes, status, find_data);
  }
  return orvplatform::AddSearch(std::move(record));
}

extern "C" BOOL FindNextFileW(HANDLE find_file, LPWIN32_FIND_DATAW find_data) {
  orvplatform::FindRecord* record = orvplatform::RecordFromHandle(find_file);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find_data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return orvplatform::NextEntry(record, find_data) ? TRUE : FALSE;
}

extern "C" BOOL FindClose(HANDLE find_file) {
  if (!orvplatform::RemoveSearch(find_file)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
