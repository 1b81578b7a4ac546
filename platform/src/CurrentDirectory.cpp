// GetCurrentDirectoryW, SetCurrentDirectoryW and GetFullPathNameW over getcwd and chdir.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ErrorMapping.h"
#include "PathConversion.h"
#include "orvplatform/Win32Api.h"

namespace {

// The working directory as UTF-16, or false with the last error set.
bool ReadWorkingDirectory(std::u16string* text) {
  // The path's length isn't known in advance, so the buffer starts at 256 bytes and doubles to
  // 512, 1024 and so on while getcwd reports ERANGE. Other errors, such as ENOENT for a working
  // directory that has been deleted, end the loop, since a larger buffer would not help.
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      orvplatform::SetLastErrorFromErrno(errno);
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
  *text = orvplatform::Utf16FromPosixName(std::string(buffer.data()));
  return true;
}

// Copies `text` out as GetCurrentDirectoryW and GetFullPathNameW return it.
DWORD CopyOut(const std::u16string& text, DWORD buffer_units, LPWSTR buffer) {
  // The count includes the final zero only when the text does not fit. For "/tmp", a buffer of 4
  // units is left untouched and 5 is returned, while a buffer of 5 units is filled and 4 is
  // returned.
  const size_t needed = text.size() + 1;
  if (needed > 0xFFFFFFFFu) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  if (buffer == nullptr || buffer_units < needed)
    return static_cast<DWORD>(needed);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

bool IsSeparator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

// `path` made absolute against the working directory, with ".", ".." and empty components
// resolved in the text; a final separator is kept.
bool FullPath(const WCHAR* path, std::u16string* full) {
  std::u16string joined;
  if (!IsSeparator(path[0])) {
    if (!ReadWorkingDirectory(&joined))
      return false;
    // If the working directory is "/", this makes "//", which is harmless because empty components
    // are dropped below.
    joined.push_back(u'/');
  }
  joined.append(path);
  std::vector<std::u16string> components;
  std::u16string component;
  // The index runs one past the end so that the last component is also handled when no separator
  // follows it. With the working directory /home/u, the path "..\a\.\b" leaves the components
  // home, a and b, giving /home/a/b.
  for (size_t i = 0; i <= joined.size(); ++i) {
    if (i < joined.size() && !IsSeparator(joined[i])) {
      component.push_back(joined[i]);
      continue;
    }
    // At the root there is nothing left to drop, so "/../a" becomes "/a".
    if (component == u"..") {
      if (!components.empty())
        components.pop_back();
    } else if (!component.empty() && component != u".") {
      components.push_back(component);
    }
    component.clear();
  }
  full->clear();
  full->push_back(u'/');
  for (size_t i = 0; i < components.size(); ++i) {
    if (i != 0)
      full->push_back(u'/');
    full->append(components[i]);
  }
  // Without components the result is already "/", and a second separator would make it "//".
  // Reading joined.back() relies on the caller having refused an empty path.
  if (!components.empty() && IsSeparator(joined.back()))
    full->push_back(u'/');
  return true;
}

}  // namespace

extern "C" DWORD GetCurrentDirectoryW(DWORD buffer_units, LPWSTR buffer) {
  std::u16string text;
  if (!ReadWorkingDirectory(&text))
    return 0;
  return CopyOut(text, buffer_units, buffer);
}

extern "C" BOOL SetCurrentDirectoryW(LPCWSTR path_name) {
  if (path_name == nullptr || path_name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path;
  if (!orvplatform::PosixPath(path_name, &path))
    return FALSE;
  if (chdir(path.c_str()) != 0) {
    // The code is kept because the stat below can overwrite errno. When a file stands in the
    // middle of the path, stat fails too, and the general mapping applies instead of
    // ERROR_DIRECTORY.
    const int error = errno;
    struct stat status;
    // Windows names a file given as a folder ERROR_DIRECTORY.
    if (error == ENOTDIR && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    orvplatform::SetLastErrorForPath(error, path);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD GetFullPathNameW(LPCWSTR file_name, DWORD buffer_units, LPWSTR buffer,
                                  LPWSTR* file_part) {
  // Cleared before any check, so that callers find null after a failure, after a buffer that was
  // too small, and for a path that ends in a separator.
  if (file_part != nullptr)
    *file_part = nullptr;
  if (file_name == nullptr || file_name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string full;
  if (!FullPath(file_name, &full))
    return 0;
  const DWORD result = CopyOut(full, buffer_units, buffer);
  if (result != 0 && result < buffer_units && file_part != nullptr && !IsSeparator(full.back())) {
    *file_part = buffer + full.rfind(u'/') + 1;
  }
  return result;
}
