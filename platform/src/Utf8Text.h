// UTF-16 to UTF-8 and back for the text conversions, without the C library's converters (internal).
#ifndef ORVPLATFORM_SRC_UTF8TEXT_H_
#define ORVPLATFORM_SRC_UTF8TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvplatform {

inline bool IsLeadSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsTrailSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends the UTF-8 form of `code_point` (at most U+10FFFF; a surrogate's as WTF-8 does).
inline void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// The length of the UTF-8 sequence at `text` (at most `left` bytes: one or more) and the value it
// encodes, or 0 when no well-formed sequence starts there (a bad lead or continuation byte, an
// overlong form, a value past U+10FFFF, a sequence cut short). A surrogate's three-byte form
// counts as well-formed here: each caller decides what it makes of one.
size_t DecodeUtf8Sequence(const uint8_t* text, size_t left, uint32_t* code_point);

// Appends `units` UTF-16 units as UTF-8 to `out`; each unpaired surrogate becomes `replacement`,
// and *replaced tells whether any did. False, when `fail_on_unpaired`, at the first one.
bool Utf8FromUtf16(const char16_t* text, size_t units, const std::string& replacement,
                   bool fail_on_unpaired, bool* replaced, std::string* out);

// Appends `bytes` bytes of UTF-8 as UTF-16 to `out`, as the bytes of its units (in the machine's
// order). A byte that starts no whole valid sequence (an overlong form, a surrogate, a value past
// U+10FFFF, a sequence cut short) becomes U+FFFD, one for each such byte; false, when
// `fail_on_invalid`, at the first one.
bool Utf16FromUtf8(const char* text, size_t bytes, bool fail_on_invalid, std::string* out);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_UTF8TEXT_H_
