// Utf16 and Utf8: the code points of one text, re-encoded.
#include "support/TextConversion.h"

namespace testsupport {

// Converts text one code point at a time, and neither direction reports an error. Decoding picks a
// sequence length from the lead byte, gathers the payload bits and splits values past 0xFFFF into
// two surrogates; encoding joins such pairs again before it chooses one to four bytes.
std::basic_string<WCHAR> Utf16(const std::string& utf8) {
  std::basic_string<WCHAR> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > utf8.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte: for 0xC3 0xA9, 0xC3 & 0x1F is 3, and 3 << 6
    // | 0x29 is 0xE9.
    char32_t cp = n == 1 ? b : (b & (0x7F >> n));
    for (size_t k = 1; k < n; ++k)
      cp = (cp << 6) | (utf8[i + k] & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<WCHAR>(cp));
    }
    i += n;
  }
  return out;
}

std::string Utf8(const std::basic_string<WCHAR>& utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      // U+1F600 arrives as D83D DE00 and gives 0x10000 + (0x3D << 10) + 0x200; the increment
      // consumes the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace testsupport
