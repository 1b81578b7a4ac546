// UTF-16 <-> UTF-8 conversion of names, with WTF-8 for unpaired surrogates (internal).
#ifndef ORVPLATFORM_SRC_PATHCONVERSION_H_
#define ORVPLATFORM_SRC_PATHCONVERSION_H_

#include <string>

#include "orvplatform/Win32Api.h"

namespace orvplatform {

// The UTF-8 form of `units` UTF-16 units; an unpaired surrogate becomes its three-byte
// generalized UTF-8 form (WTF-8).
std::string Wtf8FromUtf16(const WCHAR* text, size_t units);
// The UTF-16 form of WTF-8 bytes; each byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf16FromWtf8(const std::string& bytes);

// `path` with "." components, repeated slashes and "name/.." pairs resolved in the text, as
// Windows resolves them before a lookup (so a link is not followed to find a parent). Leading
// ".." of a relative path stay, ".." above the root is the root, up to two leading slashes and
// one final slash stay; a relative path that resolves to nothing is ".".
std::string ResolveDots(const std::string& path);

// The POSIX name of a zero-terminated wide path: WTF-8 with every backslash made a slash, then
// ResolveDots. REQUIRES: path != nullptr.
std::string PosixPath(const WCHAR* path);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_PATHCONVERSION_H_
