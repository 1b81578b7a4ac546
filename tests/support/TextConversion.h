// UTF-8 <-> UTF-16 in the system's wide characters (WCHAR), for tests, benchmarks, fuzz harnesses
// and the scripted fake module.
#ifndef TESTS_SUPPORT_TEXTCONVERSION_H_
#define TESTS_SUPPORT_TEXTCONVERSION_H_

#include <string>

#include "interfaces/SystemApi.h"

namespace testsupport {

// UTF-8 to UTF-16. Well-formed text is converted; a byte that starts no complete sequence is
// taken as the Latin-1 character of its value.
std::basic_string<WCHAR> Utf16(const std::string& utf8);
// UTF-16 to UTF-8 (well-formed text; an unpaired surrogate is encoded as it is).
std::string Utf8(const std::basic_string<WCHAR>& utf16);

}  // namespace testsupport

#endif  // TESTS_SUPPORT_TEXTCONVERSION_H_
