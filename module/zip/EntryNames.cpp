// Entry name decoding: UTF-8, code page 437 and the Info-ZIP Unicode path extra field.
#include "zip/EntryNames.h"

#include "zip/Crc32.h"
#include "zip/ExtraFields.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {
namespace {

// Code page 437 characters of the bytes 0x80 to 0xFF; the lower half is ASCII. The table is
// part of the zip format's definition of names without the UTF-8 flag.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Compared with the field's first byte in DecodeEntryName; a field of another version is ignored
// and the raw name is decoded instead.
constexpr uint8_t kUnicodePathVersion = 1;

}  // namespace

// Works one sequence at a time: the lead byte fixes the length and the smallest code that length
// may carry, then each trail byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82, then
// U+20AC. Empty input succeeds with empty text.
bool DecodeUtf8(const uint8_t* bytes, size_t size, std::u16string* text) {
  text->clear();
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes (four bytes
  // give two units).
  text->reserve(size);
  size_t i = 0;
  while (i < size) {
    uint32_t lead = bytes[i];
    if (lead < 0x80) {
      text->push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    size_t trail_count;
    uint32_t code;
    uint32_t min_code;
    // C0 and C1 are left out because they could only start overlong forms of ASCII; trail bytes
    // and leads above F4 also end in the false below.
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail_count = 1, code = lead & 0x1F, min_code = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail_count = 2, code = lead & 0x0F, min_code = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail_count = 3, code = lead & 0x07, min_code = 0x10000;
    } else {
      return false;
    }
    // Keeps the trail loop inside the buffer when a sequence is cut off at the end; i < size here,
    // so the subtraction cannot wrap.
    if (size - i - 1 < trail_count)
      return false;
    for (size_t k = 1; k <= trail_count; ++k) {
      uint32_t trail = bytes[i + k];
      if ((trail & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (trail & 0x3F);
    }
    // The lead ranges alone let some bad codes through: E0 80 AF gives 0x2F, below min_code 0x800,
    // and F4 90 80 80 gives 0x110000.
    if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    if (code >= 0x10000) {
      // Split into a surrogate pair, ten bits each: U+1F600 leaves 0xF600, which becomes D83D
      // DE00.
      code -= 0x10000;
      text->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      text->push_back(static_cast<char16_t>(code));
    }
    i += trail_count + 1;
  }
  return true;
}

std::string EncodeUtf8(const std::u16string& text) {
  std::string bytes;
  // Only a starting size: a single unit can need three bytes, so the string may still grow.
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The inverse of the split in DecodeUtf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of i skips the low half, which would otherwise be encoded again as
      // unpaired.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // Reached by a low surrogate on its own and by a high one at the end or before anything but
      // a low one.
      code = 0xFFFD;
    }
    if (code < 0x80) {
      bytes.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return bytes;
}

std::u16string DecodeCp437(const uint8_t* bytes, size_t size) {
  std::u16string text(size, u'\0');
  for (size_t i = 0; i < size; ++i) {
    // The table starts at byte 0x80, so 0x82 reads index 2, U+00E9. Each byte gives exactly one
    // unit.
    text[i] = bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : kCp437High[bytes[i] - 0x80];
  }
  return text;
}

std::u16string DecodeEntryName(const uint8_t* name, size_t name_bytes, uint16_t flags,
                               const uint8_t* extra, size_t extra_bytes) {
  std::u16string text;
  const uint8_t* field = nullptr;
  size_t field_bytes = 0;
  // The Unicode path field holds a version, the CRC of the raw name it replaces, and UTF-8.
  // It is used only while it still describes the name (a later rename leaves it stale).
  if ((flags & kFlagUtf8) == 0 &&
      FindExtraField(extra, extra_bytes, kExtraUnicodePath, &field, &field_bytes) &&
      field_bytes >= 5 && field[0] == kUnicodePathVersion &&
      Le32(field + 1) == Crc32Update(0, name, name_bytes) &&
      DecodeUtf8(field + 5, field_bytes - 5, &text)) {
    return text;
  }
  // Tried whether or not the UTF-8 flag is set; the flag only skips the extra field. DecodeUtf8
  // clears text first, so nothing stays from a failed try above.
  if (DecodeUtf8(name, name_bytes, &text))
    return text;
  // Cannot fail, so every name gets some text, even a flagged one that is not valid UTF-8.
  return DecodeCp437(name, name_bytes);
}

}  // namespace orvmodule::zip
