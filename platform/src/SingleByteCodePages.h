// The byte tables of single-byte code pages (internal).
#ifndef ORVPLATFORM_SRC_SINGLEBYTECODEPAGES_H_
#define ORVPLATFORM_SRC_SINGLEBYTECODEPAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvplatform/Win32Api.h"

namespace orvplatform {

// What each byte of a single-byte code page stands for, and back.
struct SingleByteTable {
  static constexpr char16_t kUndefined = 0xFFFF;  // No byte of any code page stands for it.
  char16_t units[256];                            // The character of each byte, or kUndefined.
  // The byte of a UTF-16 unit; false when the code page has none.
  bool ByteOf(char16_t unit, char* byte) const;
};

// The table of the numbered code page `code_page` (not 0, 1 or 65001) when the C library's
// "CP<number>" set is a single-byte one, else null. Made from the C library's set, with one
// change: a byte of 0x80 to 0x9F that the set leaves undefined stands for the C1 control of the
// same number, as Windows' tables have it (1252's 0x81, 0x8D, 0x8F, 0x90 and 0x9D, for one).
// Made once per code page and kept for the life of the process. Thread-safe.
const SingleByteTable* SingleByteTableOf(UINT code_page);

// `units` UTF-16 units in the table's code page; a character that it has no byte for becomes
// `default_byte` (a surrogate pair is one character). Returns whether any did.
bool SingleByteFromUtf16(const SingleByteTable& table, const char16_t* text, size_t units,
                         char default_byte, std::string* out);
// `bytes` bytes of the table's code page as UTF-16, appended to `out` as the bytes of its units;
// an undefined byte becomes U+FFFD, or the result is false when `fail_on_undefined`.
bool Utf16FromSingleByte(const SingleByteTable& table, const char* text, size_t bytes,
                         bool fail_on_undefined, std::string* out);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_SINGLEBYTECODEPAGES_H_
