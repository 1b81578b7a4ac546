// Path syntax: pure tests and measures over Windows-style paths of UTF-16 units.
//
// Texts are zero-terminated; a null pointer is read as the empty text. No function consults the
// file system, resolves "." or "..", collapses repeated separators or reads past the terminator.
// A slash is either U+005C (backslash) or U+002F (forward slash), anywhere a slash is asked for.
// Positions and lengths count 16-bit units from 0; a position that is not there is -1, a prefix
// that is not there has length 0.
#ifndef SRC_FS_PATHSYNTAX_H_
#define SRC_FS_PATHSYNTAX_H_

#include <cstdint>

#include "interfaces/SystemApi.h"
#include "text/WideString.h"

// True for U+005C and U+002F.
bool IsSlash(WCHAR unit);

// The position of the first slash, or -1.
int32_t FirstSlashIndex(const WCHAR* path);

// The position of the last slash among the path's length() units, or -1.
int32_t LastSlashIndex(const WideString& path);

// The position of the colon that opens an alternate-stream part: the first colon after the last
// slash, where the colon of a leading drive letter does not count; -1 when there is none. A
// colon at the very end (file:) is reported too; the caller decides that the part is empty.
int32_t StreamColonIndex(const WCHAR* path);

// path[0] is an ASCII letter and path[1] a colon (C:...).
bool HasDriveLetter(const WCHAR* path);

// HasDriveLetter and path[2] is a slash (C:\...).
bool StartsWithDriveRoot(const WCHAR* path);

// The extended-length prefix \\?\ (any mix of slashes).
bool HasExtendedPrefix(const WCHAR* path);

// The device prefix \\.\ (any mix of slashes), as in \\.\NUL or \\.\COM1.
bool HasDevicePrefix(const WCHAR* path);

// The extended network-share prefix \\?\UNC\ (UNC in any case, any mix of slashes).
bool HasExtendedUncPrefix(const WCHAR* path);

// The whole path is a drive root (C:\), also after the extended-length prefix (\\?\C:\).
bool IsBareDriveRoot(const WCHAR* path);

// The length of the server part of a network path: the two slashes (or \\?\UNC\), the server
// name and the slash after it; 0 for any other path, device and extended paths included.
uint32_t UncServerLength(const WCHAR* path);

// For the text after the two leading slashes of a network path: the length of the server name,
// a slash, the share name and a slash; 0 when either slash is missing.
uint32_t UncShareLength(const WCHAR* after_slashes);

// The root prefix length of an extended path: through the slash after the share name for
// \\?\UNC\server\share\, else through the slash after the first component; 0 when that slash is
// missing, and 0 for a path without the extended-length prefix.
uint32_t ExtendedRootLength(const WCHAR* path);

// The root prefix length of any path: 3 for C:\, 1 for \dir, 4 for a device (\\.\), through the
// slash after the share for \\server\share\, ExtendedRootLength for \\?\ paths; 0 for relative
// and drive-relative (C:dir) paths and for a share named without its final slash.
uint32_t RootLength(const WCHAR* path);

// Appends a backslash unless the path is empty or already ends in a slash. Throws what
// WideString::AppendUnit throws.
void AppendTrailingSlash(WideString* path);

#endif  // SRC_FS_PATHSYNTAX_H_
