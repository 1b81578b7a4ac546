// Raw deflate data held in memory, decoded one-threaded by ISA-L or on several cores; the
// differential tests and the fuzz target compare the two.
#ifndef MODULE_PARALLEL_INFLATEBUFFER_H_
#define MODULE_PARALLEL_INFLATEBUFFER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallel/WorkerPool.h"

namespace orvmodule {

enum class BufferInflateEnd { kOk, kDataError, kTruncated };

// Appends the decoded bytes to `*out`, ISA-L alone.
BufferInflateEnd InflateBuffer(const uint8_t* in, size_t size, std::vector<uint8_t>* out);

// The same through the parallel inflate with chunks of `chunk_size`, ISA-L going on from where
// it stops; the result and bytes must be the one-thread decoder's. `*parallel_bytes` (when not
// null) is how many of the bytes came from the parallel part.
BufferInflateEnd InflateBufferInParallel(WorkerPool& pool, size_t chunk_size, const uint8_t* in,
                                         size_t size, std::vector<uint8_t>* out,
                                         uint64_t* parallel_bytes = nullptr);

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_INFLATEBUFFER_H_
