// The calls beneath a folder handle on Windows: every name is opened by NtCreateFile relative
// to the folder's handle (the system resolves it there, with no path of text in between, whatever
// its length), with FILE_OPEN_REPARSE_POINT, so that a link is opened itself and never followed;
// every folder handle is held without FILE_SHARE_DELETE, so that it cannot be renamed or replaced
// while open, and an opened folder that is a reparse point is refused.
#include "orvplatform/BeneathApi.h"

#include <winternl.h>

#include <cwchar>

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

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `name` in `folder` as NtCreateFile's `disposition` and `options` say, the entry itself
// when it is a link; an invalid handle with the thread's last error on failure.
HANDLE OpenRelative(HANDLE folder, LPCWSTR name, ACCESS_MASK access, ULONG share, ULONG disposition,
                    ULONG options, ULONG attributes = 0) {
  if (!ValidComponent(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const size_t units = std::wcslen(name);
  if (units > 0x7FFF) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name);
  text.Length = static_cast<USHORT>(units * sizeof(WCHAR));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io = {};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS status = NtCreateFile(
      &handle, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share, disposition,
      options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT |
          FILE_SYNCHRONOUS_IO_NONALERT,
      nullptr, 0);
  if (!NT_SUCCESS(status)) {
    SetLastError(RtlNtStatusToDosError(status));
    return INVALID_HANDLE_VALUE;
  }
  return handle;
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
  const HANDLE handle = OpenRelative(folder, name, kFolderAccess, kFolderShare,
                                     create ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE);
  if (handle == INVALID_HANDLE_VALUE)
    return handle;
  return OnlyPlainFolder(handle);
}

extern "C" DWORD OrvGetFileAttributesBeneath(HANDLE folder, LPCWSTR name) {
  const HANDLE handle = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0);
  if (handle == INVALID_HANDLE_VALUE)
    return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION information;
  const BOOL ok = GetFileInformationByHandle(handle, &information);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(ok ? ERROR_SUCCESS : error);
  const DWORD attributes = ok ? information.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
  // A link is reported as a link alone, whatever it points to.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes;
}

// A read-only file loses its read-only bit only for the deletion; when another hard link still
// names the file, the bit is given back before the handle closes.
extern "C" BOOL OrvDeleteFileBeneath(HANDLE folder, LPCWSTR name) {
  const HANDLE handle = OpenRelative(
      folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, 0);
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

// Each level is its own NtCreateFile here; the caller walks them.
extern "C" HANDLE OrvOpenFolderPathBeneath(HANDLE /*folder*/, LPCWSTR /*path*/) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return INVALID_HANDLE_VALUE;
}

extern "C" HANDLE OrvCreateFileBeneath(HANDLE folder, LPCWSTR name, DWORD desired_access,
                                       DWORD share_mode) {
  // FILE_CREATE fails on anything that stands there, a dangling link included.
  const HANDLE handle =
      OpenRelative(folder, name, desired_access | FILE_READ_ATTRIBUTES, share_mode, FILE_CREATE,
                   FILE_NON_DIRECTORY_FILE, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ALREADY_EXISTS)
    SetLastError(ERROR_FILE_EXISTS);
  return handle;
}

extern "C" BOOL OrvSetFileAttributesByHandle(HANDLE file, DWORD attributes) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information))
    return FALSE;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return TRUE;
  return SetBasicAttributes(file, attributes);
}
