// UTF-8 <-> UTF-16 for orv7z's paths: the tool keeps its arguments in UTF-8, while the library
// and Windows name files in UTF-16.
#ifndef TOOLS_ORV7Z_UTF16TEXT_H_
#define TOOLS_ORV7Z_UTF16TEXT_H_

#include <string>

#include "Orv7ZipIntf.h"

namespace orv7z {

// The UTF-16 form of a UTF-8 argument; a byte that starts no valid sequence is taken as the
// character of the same value.
std::basic_string<WCHAR> WidePath(const std::string& utf8);

// The UTF-8 form of zero-terminated UTF-16 text. A surrogate without its pair (which a Windows
// file name may hold) is written as the three bytes of its own value, which WidePath gives back.
std::string Utf8Text(const WCHAR* utf16);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_UTF16TEXT_H_
