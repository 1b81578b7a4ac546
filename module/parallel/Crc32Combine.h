// The CRC-32 (gzip's, reflected) of two pieces joined, from each piece's own CRC-32: lets the
// pieces of one stream be summed on different threads.
#ifndef MODULE_PARALLEL_CRC32COMBINE_H_
#define MODULE_PARALLEL_CRC32COMBINE_H_

#include <cstdint>

namespace orvmodule {

// The CRC-32 of A followed by B, given CRC-32(A), CRC-32(B) and B's length.
uint32_t Crc32Combine(uint32_t crc_a, uint32_t crc_b, uint64_t size_b);

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_CRC32COMBINE_H_
