// The calls beneath a folder handle on Windows: every folder handle is held without
// FILE_SHARE_DELETE, so that it cannot be renamed or replaced while open, names beneath it are
// opened with FILE_FLAG_OPEN_REPARSE_POINT, and an opened folder that is a reparse point is
// refused.
#include "orvplatform/BeneathApi.h"

#include <string>

namespace {

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool ValidComponent(LPCWSTR name) {
  if (name == nullptr || name[0] == 0 || (name[0] == L'.' && name[1] == L'.' && name[2] == 0)) {
    return false;
  }
  for (LPCWSTR unit = name; *unit != 0; ++unit) {
    if (*unit == L'/' || *unit == L'\\')
      return false;
  }
  return true;
}

// The full path of `name` in `folder`, taken from the folder's handle, or false.
bool ChildPath(HANDLE folder, LPCWSTR name, std::wstring* path) {
  if (!ValidComponent(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const DWORD needed = GetFinalPathNameByHandleW(folder, nullptr, 0, VOLUME_NAME_DOS);
  if (needed == 0)
    return false;
  path->assign(needed, L'\0');
  const DWORD written = GetFinalPathNameByHandleW(folder, path->data(), needed, VOLUME_NAME_DOS);
  if (written == 0 || written >= needed)
    return false;
  path->resize(written);
  if (path->empty() || path->back() != L'\\')
    path->push_back(L'\\');
  path->append(name);
  return true;
}

HANDLE OpenFolderNoFollow(const std::wstring& path) {
  return CreateFileW(path.c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Keeps `handle` when it is a folder that is no reparse point; else closes it and fails.
HANDLE OnlyPlainFolder(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  const DWORD attributes = information.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    SetLastError((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ERROR_CANT_RESOLVE_FILENAME
                                                                  : ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

bool SetBasicAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic = {};  // Zero times are left as they are.
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

}  // namespace

extern "C" HANDLE OrvOpenFolder(LPCWSTR path) {
  const HANDLE handle = CreateFileW(path == nullptr ? L"" : path, kFolderAccess, kFolderShare,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return handle;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

extern "C" HANDLE OrvOpenFolderBeneath(HANDLE folder, LPCWSTR name, BOOL create) {
  if (name != nullptr && name[0] == L'.' && name[1] == 0) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), folder, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return INVALID_HANDLE_VALUE;
    }
    return copy;
  }
  std::wstring path;
  if (!ChildPath(folder, name, &path))
    return INVALID_HANDLE_VALUE;
  HANDLE handle = OpenFolderNoFollow(path);
  if (handle == INVALID_HANDLE_VALUE && create && GetLastError() == ERROR_FILE_NOT_FOUND) {
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return INVALID_HANDLE_VALUE;
    handle = OpenFolderNoFollow(path);
  }
  if (handle == INVALID_HANDLE_VALUE)
    return handle;
  return OnlyPlainFolder(handle);
}

extern "C" DWORD OrvGetFileAttributesBeneath(HANDLE folder, LPCWSTR name) {
  std::wstring path;
  if (!ChildPath(folder, name, &path))
    return INVALID_FILE_ATTRIBUTES;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A link is reported as a link alone, whatever it points to.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

// A read-only file loses its read-only bit only for the deletion; when another hard link still
// names the file, the bit is given back before the handle closes.
extern "C" BOOL OrvDeleteFileBeneath(HANDLE folder, LPCWSTR name) {
  std::wstring path;
  if (!ChildPath(folder, name, &path))
    return FALSE;
  const HANDLE handle =
      CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return FALSE;
  BY_HANDLE_FILE_INFORMATION information;
  BOOL ok = GetFileInformationByHandle(handle, &information);
  const DWORD attributes = ok ? information.dwFileAttributes : 0;
  if (ok && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    ok = FALSE;
  }
  const bool read_only = ok && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only)
    ok = SetBasicAttributes(handle, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (ok) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    ok = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
  }
  const DWORD error = GetLastError();
  if (read_only && (!ok || information.nNumberOfLinks > 1))
    SetBasicAttributes(handle, attributes);
  CloseHandle(handle);
  SetLastError(ok ? ERROR_SUCCESS : error);
  return ok;
}

extern "C" HANDLE OrvCreateFileBeneath(HANDLE folder, LPCWSTR name, DWORD desired_access,
                                       DWORD share_mode) {
  std::wstring path;
  if (!ChildPath(folder, name, &path))
    return INVALID_HANDLE_VALUE;
  return CreateFileW(path.c_str(), desired_access, share_mode, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

extern "C" BOOL OrvSetFileAttributesBeneath(HANDLE folder, LPCWSTR name, DWORD attributes) {
  std::wstring path;
  if (!ChildPath(folder, name, &path))
    return FALSE;
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return FALSE;
  BY_HANDLE_FILE_INFORMATION information;
  BOOL ok = GetFileInformationByHandle(handle, &information);
  if (ok && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    ok = SetBasicAttributes(handle, attributes);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(ok ? ERROR_SUCCESS : error);
  return ok;
}
