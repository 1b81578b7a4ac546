// Utf16Path: the UTF-16 text that the library's file entry points take, from a UTF-8 argument.
//
// On Linux the library's WCHAR is char16_t and a path is UTF-16; program arguments arrive as
// UTF-8 bytes. This is the conversion every Linux host writes once; on Windows a host takes its
// arguments as wchar_t (wmain) and needs none.
#ifndef EXAMPLES_UTF16PATH_H_
#define EXAMPLES_UTF16PATH_H_

#include <Orv7ZipIntf.h>

#include <string>

// The UTF-16 form of the UTF-8 text `utf8`; false when it is not valid UTF-8.
inline bool Utf16Path(const std::string& utf8, std::basic_string<WCHAR>* utf16) {
  utf16->clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    if (length == 0 || lead > 0xF4 || i + length > utf8.size())
      return false;
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    const char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < kShortest[length] || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      return false;
    }
    if (code_point >= 0x10000) {
      utf16->push_back(static_cast<WCHAR>(0xD800 + ((code_point - 0x10000) >> 10)));
      utf16->push_back(static_cast<WCHAR>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else {
      utf16->push_back(static_cast<WCHAR>(code_point));
    }
    i += length;
  }
  return true;
}

#endif  // EXAMPLES_UTF16PATH_H_
