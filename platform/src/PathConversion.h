// UTF-16 <-> POSIX names (internal).
#ifndef ORVPLATFORM_SRC_PATHCONVERSION_H_
#define ORVPLATFORM_SRC_PATHCONVERSION_H_

#include <string>

#include "orvplatform/Win32Api.h"

namespace orvplatform {

// How names are carried between UTF-16 and POSIX bytes; a bijection between every byte string
// and the UTF-16 texts that PosixNameFromUtf16 accepts:
// - valid UTF-16 is UTF-8;
// - an unpaired surrogate is its three-byte generalized UTF-8 form (WTF-8), except U+DC80 to
//   U+DCFF, the escape units, each of which is the single byte of its low 8 bits;
// - so a byte that starts no valid sequence (the three-byte form of an escape unit included)
//   reads back as its escape unit, and a three-byte lead surrogate that a trail unit follows
//   reads back as escape units, so that it never pairs up with what follows.

// The POSIX name of `units` UTF-16 units. False (and an empty name) when escape units would read
// back as something else (U+DCC3 U+DCA9 as the bytes of "\u00E9"), so that two texts never name
// the same file.
bool PosixNameFromUtf16(const WCHAR* text, size_t units, std::string* name);
// The UTF-16 text of POSIX name bytes; every byte string has one, and it gives the bytes back.
std::u16string Utf16FromPosixName(const std::string& bytes);

// `path` with "." components, repeated slashes and "name/.." pairs resolved in the text, as
// Windows resolves them before a lookup (so a link is not followed to find a parent). Leading
// ".." of a relative path stay, ".." above the root is the root, up to two leading slashes and
// one final slash stay; a relative path that resolves to nothing is ".".
std::string ResolveDots(const std::string& path);

// The POSIX name of a zero-terminated wide path: PosixNameFromUtf16 with every backslash made a
// slash, then ResolveDots. False with ERROR_INVALID_NAME set when the text names no POSIX name.
// REQUIRES: path != nullptr.
bool PosixPath(const WCHAR* path, std::string* posix);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_PATHCONVERSION_H_
