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
#include "parallel/ParallelInflate.h"
#include "parallel/WorkerPool.h"
#include "system/EngineOptions.h"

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
  // trailer's first byte). False: the caller's one-thread loop goes on with `decoder` from the
  // reading position: either resumed where the parallel part gave up, or, after damaged data,
  // reset to the stream's first byte and set to drop the `size` bytes handed over already, so
  // that what a damaged stream leaves is the one-thread decoder's bytes on every path.
  bool finished = false;
  uint32_t crc = 0;   // CRC-32 of the bytes handed over
  uint64_t size = 0;  // how many bytes were handed over
};

// One Extract call's parallel inflate: its pool is made at the first stream that takes this
// path and joined when the object goes, so no thread outlives the call.
// Memory while decoding: at most the options' budget (256 MiB by default; ParallelInflate.h),
// whatever the stream's size and its blocks' lengths (on a 200 MB member with 14 workers the
// peak was about 240 MB above the one-thread decoder's).
// Thread safety: none.
class ParallelDeflate {
 public:
  // The options' workers, chunk size and thresholds (EngineOptions).
  explicit ParallelDeflate(const EngineOptions& options);
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Whether a deflate stream of `compressed_size` bytes is worth decoding in parallel: at least
  // the options' minimum, with at least their minimum of workers (fewer when fewer threads could
  // be started).
  bool Worthwhile(uint64_t compressed_size) const;

  // Decodes from the deflate data's first byte as described at ParallelDeflateResult; `decoder`
  // is reset first. Where the pool gets fewer threads than the options' minimum, nothing is read
  // and the caller's loop decodes the whole stream. False when an `io` call returned false.
  bool Decode(const ParallelDeflateIo& io, InflateDecoder& decoder, ParallelDeflateResult* result);

 private:
  EngineOptions options_;
  bool threads_refused_ = false;  // the pool got fewer threads than the minimum
  std::unique_ptr<WorkerPool> pool_;
};

// The same on a given pool and settings, whatever the stream's size (the in-memory decoder and
// its tests use it).
bool InflateStreamInParallel(WorkerPool& pool, const ParallelInflateSettings& settings,
                             const ParallelDeflateIo& io, InflateDecoder& decoder,
                             ParallelDeflateResult* result);

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_PARALLELDEFLATE_H_
