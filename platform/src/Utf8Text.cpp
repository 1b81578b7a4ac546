// UTF-16 to UTF-8 and back for the text conversions: code, not tables, so that converting text
// never needs a file (a converter module) at the moment of the call.
#include "Utf8Text.h"

#include <cstdint>

namespace orvplatform {
namespace {

void AppendUnit(char16_t unit, std::string* out) {
  out->append(reinterpret_cast<const char*>(&unit), sizeof(unit));
}

// The length of the valid UTF-8 sequence at `text` (at most `left` bytes) and its code point, or
// 0 when none starts there; a surrogate's form is none.
size_t DecodeOne(const uint8_t* text, size_t left, uint32_t* code_point) {
  const size_t length = DecodeUtf8Sequence(text, left, code_point);
  if (length == 0 || IsLeadSurrogate(*code_point) || IsTrailSurrogate(*code_point))
    return 0;
  return length;
}

}  // namespace

bool Utf8FromUtf16(const char16_t* text, size_t units, const std::string& replacement,
                   bool fail_on_unpaired, bool* replaced, std::string* out) {
  *replaced = false;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t unit = text[i];
    if (IsLeadSurrogate(unit) && i + 1 < units && IsTrailSurrogate(text[i + 1])) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u), out);
      ++i;
    } else if (IsLeadSurrogate(unit) || IsTrailSurrogate(unit)) {
      if (fail_on_unpaired)
        return false;
      out->append(replacement);
      *replaced = true;
    } else {
      AppendUtf8(unit, out);
    }
  }
  return true;
}

bool Utf16FromUtf8(const char* text, size_t bytes, bool fail_on_invalid, std::string* out) {
  const auto* at = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; i < bytes;) {
    uint32_t code_point = 0;
    const size_t length = DecodeOne(at + i, bytes - i, &code_point);
    if (length == 0) {
      if (fail_on_invalid)
        return false;
      AppendUnit(u'\uFFFD', out);
      ++i;
      continue;
    }
    if (code_point >= 0x10000) {
      AppendUnit(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)), out);
      AppendUnit(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)), out);
    } else {
      AppendUnit(static_cast<char16_t>(code_point), out);
    }
    i += length;
  }
  return true;
}

size_t DecodeUtf8Sequence(const uint8_t* text, size_t left, uint32_t* code_point) {
  const uint8_t first = text[0];
  size_t length;
  uint32_t value;
  uint32_t minimum;
  if (first < 0x80) {
    *code_point = first;
    return 1;
  } else if (first >= 0xC2 && first <= 0xDF) {
    length = 2, value = first & 0x1F, minimum = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, value = first & 0x0F, minimum = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, value = first & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (left < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80)
      return 0;
    value = (value << 6) | (text[i] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF)
    return 0;
  *code_point = value;
  return length;
}

}  // namespace orvplatform
