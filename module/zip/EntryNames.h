// Decoding of zip entry names to UTF-16: UTF-8 when flagged or valid, else code page 437.
#ifndef MODULE_ZIP_ENTRYNAMES_H_
#define MODULE_ZIP_ENTRYNAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvmodule::zip {

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF) into `*text`;
// false, with `*text` unspecified, for anything else.
bool DecodeUtf8(const uint8_t* bytes, size_t size, std::u16string* text);

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::u16string& text);

// Decodes code page 437, the original zip character set (every byte maps to a character).
std::u16string DecodeCp437(const uint8_t* bytes, size_t size);

// The entry's name as UTF-16. UTF-8 when `flags` has the UTF-8 bit or a Unicode path extra
// field (0x7075) matches the raw name's CRC; otherwise UTF-8 when the raw name is valid UTF-8,
// since common tools write UTF-8 without the flag; otherwise code page 437.
std::u16string DecodeEntryName(const uint8_t* name, size_t name_bytes, uint16_t flags,
                               const uint8_t* extra, size_t extra_bytes);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ENTRYNAMES_H_
