// The parallel part of a deflate stream, then ISA-L from where it stopped.
#include "parallel/ParallelDeflate.h"

#include <algorithm>
#include <new>
#include <vector>

#include "parallel/ParallelInflate.h"

namespace orvmodule {

ParallelDeflate::ParallelDeflate(const EngineOptions& options) : options_(options) {}

ParallelDeflate::~ParallelDeflate() = default;

bool ParallelDeflate::Worthwhile(uint64_t compressed_size) const {
  return !threads_refused_ && options_.workers >= options_.parallel_inflate_min_workers &&
         options_.workers > 0 && compressed_size >= options_.parallel_inflate_min_bytes;
}

bool ParallelDeflate::Decode(const ParallelDeflateIo& io, InflateDecoder& decoder,
                             ParallelDeflateResult* result) {
  decoder.Reset();
  *result = ParallelDeflateResult();
  if (pool_ == nullptr && !threads_refused_) {
    try {
      pool_ = std::make_unique<WorkerPool>(options_.workers);
    } catch (const std::bad_alloc&) {
      threads_refused_ = true;
    }
  }
  // With fewer threads than the minimum the parallel path loses to one thread.
  if (threads_refused_ || pool_->Size() < std::max(options_.parallel_inflate_min_workers, 1u)) {
    threads_refused_ = true;
    pool_.reset();
    return true;
  }
  ParallelInflateSettings settings;
  settings.chunk_size = options_.parallel_inflate_chunk_bytes;
  settings.memory_budget = options_.memory_budget_bytes;
  return InflateStreamInParallel(*pool_, settings, io, decoder, result);
}

bool InflateStreamInParallel(WorkerPool& pool, const ParallelInflateSettings& settings,
                             const ParallelDeflateIo& io, InflateDecoder& decoder,
                             ParallelDeflateResult* result) {
  decoder.Reset();
  *result = ParallelDeflateResult();
  ParallelInflateIo stream_io;
  stream_io.read = io.read;
  stream_io.write = io.write;
  ParallelInflateEnd stop;
  if (!InflateInParallel(pool, settings, stream_io, &stop))
    return false;
  result->crc = stop.crc;
  result->size = stop.size;
  if (stop.final_block) {
    result->finished = true;
    return io.seek((stop.bit + 7) / 8);
  }
  if (stop.restart) {
    // ISA-L's bytes before an error depend on where it started (it follows distances past the
    // 32 KiB window into its own buffers): the one-thread decoder runs from the first byte and
    // drops what was handed over, so the output is the same as without the parallel part.
    decoder.DropOutput(stop.size);
    return io.seek(0);
  }
  // The stop lies inside data already read, so its byte is there to be read again.
  if (!io.seek(stop.bit / 8))
    return false;
  const int used_bits = static_cast<int>(stop.bit % 8);
  uint8_t partial = 0;
  if (used_bits != 0) {
    size_t read = 0;
    if (!io.read(&partial, 1, &read))
      return false;
  }
  decoder.Resume(static_cast<uint8_t>(partial >> used_bits), used_bits == 0 ? 0 : 8 - used_bits,
                 stop.window.data(), stop.window.size(), stop.crc, stop.size);
  return true;
}

}  // namespace orvmodule
