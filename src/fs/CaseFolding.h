// Case-insensitive comparison of UTF-16 texts, as the file system compares names.
#ifndef SRC_FS_CASEFOLDING_H_
#define SRC_FS_CASEFOLDING_H_

#include "interfaces/SystemApi.h"

// True when the zero-terminated texts are equal unit by unit after folding: ASCII a-z to A-Z,
// other units up to U+007F unchanged, units above U+007F to the system's upper-case form of that
// single character. Null is read as the empty text.
bool EqualIgnoringCase(const WCHAR* a, const WCHAR* b);

// True when the UTF-16 text equals the ASCII text with ASCII letters compared regardless of
// case; each byte of `ascii` is taken as the unit of the same value, and a unit above U+007F
// never matches a different byte. Null is read as the empty text.
bool EqualToAsciiIgnoringCase(const WCHAR* wide, const char* ascii);

#endif  // SRC_FS_CASEFOLDING_H_
