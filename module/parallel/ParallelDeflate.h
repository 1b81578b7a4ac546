// A raw deflate stream on several cores as far as that goes, ISA-L going on from where the
// parallel part stopped: what a handler calls for one large deflate stream (a gzip member's, a
// zip entry's). Decides too whether a stream is large enough to gain.
#ifndef MODULE_PARALLEL_PARALLELDEFLATE_H_
#define MODULE_PARALLEL_PARALLELDEFLATE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "codecs/InflateDecoder.h"
#include "parallel/WorkerPool.h"

namespace orvmodule {

// The stream as the caller has it; every call is made on the caller's thread. False from any
// stops the decoding (the caller keeps its reason).
struct ParallelDeflateIo {
  // Reads up to `size` bytes of the deflate data, as many as there are; `*read` < size only at
  // their end (a zip entry's caller stops at its compressed size).
  std::function<bool(uint8_t* data, size_t size, size_t* read)> read;
  // Moves the reading position to `offset` bytes from the deflate data's first byte (only ever
  // back to bytes read before).
  std::function<bool(uint64_t offset)> seek;
  // Hands decoded bytes over.
  std::function<bool(const uint8_t* data, size_t size)> write;
};

struct ParallelDeflateResult {
  // True: the final block was decoded and the reading position is at the byte after it (a gzip
  // trailer's first byte). False: `decoder` is resumed where the parallel part stopped and the
  // reading position is at the next byte it takes; the caller's one-thread loop goes on.
  bool finished = false;
  uint32_t crc = 0;   // CRC-32 of the bytes handed over
  uint64_t size = 0;  // how many bytes were handed over
};

// One Extract call's parallel inflate: its pool is made at the first stream that takes this
// path and joined when the object goes, so no thread outlives the call.
// Memory while decoding: (workers + 3) chunks in flight, each its output (up to 8 MiB and one
// block, 3 bytes each: the 16-bit symbols and the bytes they resolve to) and a 32 KiB window,
// and the input read ahead in pieces of 8 chunks (1 MiB each, and 1 MiB after each to the next
// block start): (workers + 3) x 28 MiB + 50 MiB at worst, about (workers + 3) x 8 MiB + 50 MiB
// for data that compresses 2 to 1 (ParallelInflate.h). Independent of the stream's size.
// Thread safety: none.
class ParallelDeflate {
 public:
  ParallelDeflate();
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Whether a deflate stream of `compressed_size` bytes is worth decoding in parallel: large
  // enough (16 MiB), and at least five cores to run on. ORV_PARALLEL_INFLATE_CHUNK=N in the
  // environment puts every stream on the parallel path, with chunks of N bytes and at least two
  // workers (the tests run small inputs through it); ORV_PARALLEL_INFLATE_CHUNK=0 keeps every
  // stream off it (the benchmarks compare the two ways).
  bool Worthwhile(uint64_t compressed_size) const;

  // Decodes from the deflate data's first byte as described at ParallelDeflateResult; `decoder`
  // is reset first. False when an `io` call returned false.
  bool Decode(const ParallelDeflateIo& io, InflateDecoder& decoder, ParallelDeflateResult* result);

 private:
  size_t chunk_size_;
  uint64_t min_input_;
  unsigned min_workers_;
  unsigned workers_;
  std::unique_ptr<WorkerPool> pool_;
};

// The same on a given pool and chunk size, whatever the stream's size (the in-memory decoder
// and its tests use it).
bool InflateStreamInParallel(WorkerPool& pool, size_t chunk_size, const ParallelDeflateIo& io,
                             InflateDecoder& decoder, ParallelDeflateResult* result);

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_PARALLELDEFLATE_H_
