// UTF-8 <-> UTF-16 for orv7z's paths.
#include "orv7z/Utf16Text.h"

namespace orv7z {

std::basic_string<WCHAR> WidePath(const std::string& utf8) {
  std::basic_string<WCHAR> wide;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the sequence length: 0xE2 >> 4 is 0xE, so 3 bytes. A
    // continuation byte such as 0x82 matches no case and gets 0.
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    // A sequence cut off by the end of the text is invalid, which also keeps the loop below from
    // reading past it.
    bool valid = length != 0 && i + length <= utf8.size();
    // The mask drops the length bits. For E2 82 AC it leaves 0x2, and the loop appends six bits at
    // a time: 0x82, then 0x20AC.
    char32_t code_point = length == 1 ? lead : (lead & (0x7F >> length));
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (!valid) {
      wide.push_back(static_cast<WCHAR>(lead));
      // Only one byte is consumed, so the next one gets its own chance to start a sequence.
      ++i;
      continue;
    }
    if (code_point >= 0x10000) {
      // U+1F600 becomes 0xF600 here, whose upper and lower ten bits give D83D and DE00.
      code_point -= 0x10000;
      wide.push_back(static_cast<WCHAR>(0xD800 + (code_point >> 10)));
      wide.push_back(static_cast<WCHAR>(0xDC00 + (code_point & 0x3FF)));
    } else {
      wide.push_back(static_cast<WCHAR>(code_point));
    }
    i += length;
  }
  return wide;
}

std::string Utf8Text(const WCHAR* utf16) {
  std::string utf8;
  for (size_t i = 0; utf16[i] != 0; ++i) {
    char32_t code_point = static_cast<char16_t>(utf16[i]);
    // Never past the end: the current unit is not zero, so the next is at worst the terminator,
    // which cannot complete a pair.
    const auto next = static_cast<char16_t>(utf16[i + 1]);
    if (code_point >= 0xD800 && code_point < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    }
    if (code_point < 0x80) {
      utf8 += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code_point >> 6));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      // A lone surrogate also lands here: D800 becomes ED A0 80.
      utf8 += static_cast<char>(0xE0 | (code_point >> 12));
      utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (code_point >> 18));
      utf8 += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    }
  }
  return utf8;
}

}  // namespace orv7z
