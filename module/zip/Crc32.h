// The zip CRC-32 (the reflected IEEE polynomial, as gzip uses), computed by ISA-L.
#ifndef MODULE_ZIP_CRC32_H_
#define MODULE_ZIP_CRC32_H_

#include <isa-l/crc.h>

#include <cstddef>
#include <cstdint>

namespace orvmodule::zip {

// Continues `crc` (0 for the start) over `size` bytes.
inline uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_CRC32_H_
