// The decoder of each zip compression method.
#ifndef MODULE_ZIP_METHODDECODERS_H_
#define MODULE_ZIP_METHODDECODERS_H_

#include <cstdint>
#include <memory>

#include "codecs/Decoder.h"

namespace orvmodule::zip {

// Upper bound of the dictionary memory that one LZMA or xz entry may need (128 MiB, enough
// for the strongest presets of the common tools); larger dictionaries are unsupported.
constexpr uint64_t kMaxDictionaryBytes = 128ull << 20;

// A decoder for zip method `method` (0 stored, 8 deflate, 12 bzip2, 14 LZMA, 95 xz), or null
// for a method without one. `uncompressed_bytes` is the size the directory states; it ends an
// LZMA stream, which may or may not carry an end marker.
std::unique_ptr<Decoder> CreateDecoder(uint16_t method, uint64_t uncompressed_bytes);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_METHODDECODERS_H_
