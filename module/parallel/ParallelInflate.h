// One deflate stream decoded on several cores: the input is cut into chunks, each chunk is
// decoded on a worker from a block start found by trial (window references as markers), and
// the chunks are joined in order on the caller's thread.
#ifndef MODULE_PARALLEL_PARALLELINFLATE_H_
#define MODULE_PARALLEL_PARALLELINFLATE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "parallel/WorkerPool.h"

namespace orvmodule {

// Where the parallel decoding stopped.
struct ParallelInflateEnd {
  // True: the final block was decoded and `bit` is the bit offset after it. False: decoding
  // must go on one-threaded from `bit`, with `window` (the last bytes before it, at most
  // 32 KiB), where speculation did not pay (a block longer than the output limit, starts that
  // could not be proven); so the one-thread decoder gives every result from there on.
  bool final_block = false;
  // Damaged or truncated data from `bit` on, or memory refused: the one-thread decoder must start
  // over at the stream's first bit and drop the `size` bytes handed over (ISA-L's bytes before an
  // error depend on where it started).
  bool restart = false;
  uint64_t bit = 0;  // from the start of the deflate data
  std::vector<uint8_t> window;
  uint32_t crc = 0;   // CRC-32 of the bytes handed over
  uint64_t size = 0;  // how many bytes were handed over
};

struct ParallelInflateIo {
  // Reads up to `size` bytes, as many as the input has; `*read` < size only at its end.
  // False stops the decoding (the caller keeps its reason).
  std::function<bool(uint8_t* data, size_t size, size_t* read)> read;
  // Hands bytes over; false stops the decoding.
  std::function<bool(const uint8_t* data, size_t size)> write;
};

struct ParallelInflateSettings {
  size_t chunk_size = 1 << 20;  // compressed bytes per chunk
  // Bytes the pipeline may hold (chunks in flight and input read ahead): fewer chunks are put
  // in flight where their output would take more.
  size_t memory_budget = 256u << 20;
};

// Decodes raw deflate data read through `io` from its first bit. Every `io` call is made on
// the caller's thread. The pool's workers find each chunk's first block, decode it with its
// window references as markers, and once the window before it is known turn its markers into
// bytes and sum its CRC-32; the caller's thread reads, resolves each chunk's last 32 KiB into
// the next window, combines the CRCs and writes. Returns false when an `io` call did. A chunk's
// output is handed over only once its start is proven to be the previous chunk's end, so what
// is handed over is always the stream's true output.
//
//
// Memory: the settings' budget, at the output ratio seen so far. At most 2 x workers chunks are
// in flight, each with its output: up to 8 x chunk_size symbols and 1 MiB more (a block that
// would go past that is left to the one-thread decoder, as is a chunk that stops at the cap:
// data that inflates more than 8 to 1), 3 bytes each at worst (the 16-bit symbol and its byte),
// plus its 32 KiB window; and the input read ahead in pieces of 8 chunks and their lookahead of
// 1 MiB each, as many as the chunks in flight reach into. Independent of the stream's size and
// of its blocks' lengths.
bool InflateInParallel(WorkerPool& pool, const ParallelInflateSettings& settings,
                       const ParallelInflateIo& io, ParallelInflateEnd* end);

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_PARALLELINFLATE_H_
