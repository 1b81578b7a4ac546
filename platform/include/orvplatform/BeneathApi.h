// Calls in the Win32 style (handles, BOOL, the thread's last error) that create and remove
// entries beneath an open folder handle without following any symbolic link or other reparse
// point, and that set the attributes of what they opened through its handle. Windows has no such
// calls under these names; both systems implement them (Linux over openat and friends in the
// platform library, Windows over NtCreateFile in a small static library), so that the library's
// code names them the same way on both.
//
// What holds on each system:
// - Linux: every name is resolved by the kernel beneath the folder's descriptor with
//   O_NOFOLLOW, and files are created with O_CREAT | O_EXCL | O_NOFOLLOW, so no link is ever
//   followed, whatever another process changes meanwhile. Folder handles are O_PATH
//   descriptors.
// - Windows: a name is opened by NtCreateFile relative to the folder's handle, with
//   FILE_OPEN_REPARSE_POINT, and an opened folder that turns out to be a reparse point is
//   refused; a folder handle is held without FILE_SHARE_DELETE, so that the folder cannot be
//   renamed, removed or replaced while it is open. Files are created with FILE_CREATE, which
//   never follows a link.
//
// `name` is always one component: no separator (either kind), not empty and not "..". "." names
// the folder itself for OrvOpenFolderBeneath. Wildcard characters are ordinary characters.
// Thread safety: any thread.
#ifndef ORVPLATFORM_BENEATHAPI_H_
#define ORVPLATFORM_BENEATHAPI_H_

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define ORV_BENEATH_API
#else
#include "orvplatform/Win32Api.h"
#define ORV_BENEATH_API ORV_PLATFORM_API
#endif

#ifndef FILE_ATTRIBUTE_DEVICE
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#endif

extern "C" {
// A handle of the folder at `path`, for the calls below; CloseHandle closes it. Links in `path`
// are followed: where the output goes is the caller's choice. ERROR_DIRECTORY when `path` is
// not a folder.
ORV_BENEATH_API HANDLE OrvOpenFolder(LPCWSTR path);

// A handle of the folder `name` in `folder`, made first when `create` and it is missing. Fails
// with ERROR_CANT_RESOLVE_FILENAME when a symbolic link (or other reparse point) stands there,
// and with ERROR_DIRECTORY when something else than a folder does; nothing is followed.
ORV_BENEATH_API HANDLE OrvOpenFolderBeneath(HANDLE folder, LPCWSTR name, BOOL create);

// A handle of the existing folder at the relative `path` beneath `folder`, found in one step with
// no link followed at any level. Either separator splits `path`; empty and "." components are
// skipped; ".." fails with ERROR_INVALID_NAME. Fails with ERROR_NOT_SUPPORTED where the system
// cannot resolve a path in one step (Windows, Linux before 5.6): the caller then opens the levels
// one at a time with OrvOpenFolderBeneath, as it does after any failure, which also names it.
ORV_BENEATH_API HANDLE OrvOpenFolderPathBeneath(HANDLE folder, LPCWSTR path);
// The attributes of the entry `name` in `folder`, as GetFileAttributesW reports them, without
// following a link (a link is FILE_ATTRIBUTE_REPARSE_POINT alone); FILE_ATTRIBUTE_DEVICE for a
// FIFO, socket or device node. INVALID_FILE_ATTRIBUTES when nothing is there.
ORV_BENEATH_API DWORD OrvGetFileAttributesBeneath(HANDLE folder, LPCWSTR name);

// Removes `name` from `folder` when it is a file or a symbolic link (a link itself, never its
// target), read-only or not, without changing the data, mode or times of the file itself (which
// another hard link may still name). A folder, FIFO, socket or device is refused with
// ERROR_ACCESS_DENIED and never opened.
ORV_BENEATH_API BOOL OrvDeleteFileBeneath(HANDLE folder, LPCWSTR name);

// Creates the new file `name` in `folder` as CreateFileW with CREATE_NEW would, with no link
// followed: ERROR_FILE_EXISTS when anything stands there, a dangling link included.
ORV_BENEATH_API HANDLE OrvCreateFileBeneath(HANDLE folder, LPCWSTR name, DWORD desired_access,
                                            DWORD share_mode);

// SetFileAttributesW for the file or folder open at `file` (a file of OrvCreateFileBeneath, a
// folder of OrvOpenFolderBeneath): the object itself, whatever its name leads to by now, so that
// a file that another process has put at that name (another hard link of some file outside)
// keeps its attributes. Linux: fchmod on the descriptor; a folder keeps its mode (TRUE).
// Windows: SetFileInformationByHandle (FileBasicInfo), the handle needing
// FILE_WRITE_ATTRIBUTES; a reparse point keeps its attributes (TRUE).
ORV_BENEATH_API BOOL OrvSetFileAttributesByHandle(HANDLE file, DWORD attributes);
}

#endif  // ORVPLATFORM_BENEATHAPI_H_
