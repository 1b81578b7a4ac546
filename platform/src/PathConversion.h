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

// The POSIX name of a zero-terminated wide path: WTF-8 with every backslash made a slash.
// REQUIRES: path != nullptr.
std::string PosixPath(const WCHAR* path);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_PATHCONVERSION_H_
