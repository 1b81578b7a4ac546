// The parallel part of a deflate stream, then ISA-L resumed at the bit where it stopped.
#include "parallel/ParallelDeflate.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "parallel/ParallelInflate.h"
#include "system/AvailableCores.h"

namespace orvmodule {

namespace {

// Measured with bench/files/parallel-inflate.sh on 15 cores: 1 MiB chunks decode mixed data
// as fast as 2 and 4 MiB ones with a third of the memory; below 1 MiB the block search at each
// chunk's start costs more than it saves.
constexpr size_t kChunkSize = 1 << 20;
// Below this much deflate data the one-thread decoder is as fast or nearly (members of 4 to
// 32 MiB, bench/files/parallel-inflate.sh, 15 cores): the parallel path took 1.1 times the
// one-thread time at 4 MiB, 0.75 at 8, 0.6 at 16 and 0.4 at 32; 16 MiB leaves room for fewer
// cores, where the pipeline fills later.
constexpr uint64_t kMinParallelInput = 16 << 20;
// The marker decoder runs at about a third of ISA-L's speed per core: on 200 MB members the
// parallel path took 1.9 times the one-thread time on 2 cores, as long on 3, 0.8 to 1.0 times
// on 4, 0.7 on 5 and 0.4 on 15 (taskset, bench/files/parallel-inflate.sh).
constexpr unsigned kMinWorkers = 5;

}  // namespace

ParallelDeflate::ParallelDeflate()
    : chunk_size_(kChunkSize),
      min_input_(kMinParallelInput),
      min_workers_(kMinWorkers),
      workers_(AvailableCores()) {
  if (const char* forced = std::getenv("ORV_PARALLEL_INFLATE_CHUNK")) {
    const long long size = std::atoll(forced);
    if (size > 0) {
      chunk_size_ = static_cast<size_t>(size);
      min_input_ = 0;
      min_workers_ = 2;
      workers_ = std::max(workers_, 2u);
    } else if (forced[0] == '0' && forced[1] == '\0') {
      min_input_ = UINT64_MAX;
    }
  }
}

ParallelDeflate::~ParallelDeflate() = default;

bool ParallelDeflate::Worthwhile(uint64_t compressed_size) const {
  return workers_ >= min_workers_ && compressed_size >= min_input_;
}

bool ParallelDeflate::Decode(const ParallelDeflateIo& io, InflateDecoder& decoder,
                             ParallelDeflateResult* result) {
  if (pool_ == nullptr)
    pool_ = std::make_unique<WorkerPool>(workers_);
  return InflateStreamInParallel(*pool_, chunk_size_, io, decoder, result);
}

bool InflateStreamInParallel(WorkerPool& pool, size_t chunk_size, const ParallelDeflateIo& io,
                             InflateDecoder& decoder, ParallelDeflateResult* result) {
  decoder.Reset();
  *result = ParallelDeflateResult();
  ParallelInflateIo stream_io;
  stream_io.read = io.read;
  stream_io.write = io.write;
  ParallelInflateEnd stop;
  if (!InflateInParallel(pool, chunk_size, stream_io, &stop))
    return false;
  result->crc = stop.crc;
  result->size = stop.size;
  if (stop.final_block) {
    result->finished = true;
    return io.seek((stop.bit + 7) / 8);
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
