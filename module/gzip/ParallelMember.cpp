// The parallel member decoding over the handler's reader and writer.
#include "gzip/ParallelMember.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "decoders/ParallelInflate.h"

namespace orvmodule::gzip {

namespace {

// Off by default: on this machine, shared and loaded, the parallel path was slower than ISA-L
// alone at every size measured (bench/files/parallel-inflate.sh), as the marker decoder runs at
// about half of ISA-L's speed per core. ORV_PARALLEL_INFLATE_CHUNK turns it on.
constexpr UInt64 kMinParallelInput = UINT64_MAX;
constexpr size_t kChunkSize = 4 << 20;

uint32_t LittleEndian32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ORV_PARALLEL_INFLATE_CHUNK=N puts every member on the parallel path, with chunks of N bytes
// and at least two workers: the tests run small inputs through it, the benchmarks large ones.
ParallelMembers::ParallelMembers()
    : chunk_size_(kChunkSize), min_input_(kMinParallelInput), workers_(AvailableCores()) {
  if (const char* forced = std::getenv("ORV_PARALLEL_INFLATE_CHUNK")) {
    const long long size = std::atoll(forced);
    if (size > 0) {
      chunk_size_ = static_cast<size_t>(size);
      min_input_ = 0;
      workers_ = std::max(workers_, 2u);
    }
  }
}

ParallelMembers::~ParallelMembers() = default;

HRESULT ParallelMembers::Decode(InStreamReader& reader, ItemWriter& writer, InflateDecoder& decoder,
                                uint64_t* produced, ParallelMemberEnd* end) {
  decoder.Reset();
  *produced = 0;
  *end = ParallelMemberEnd::kResumed;
  if (workers_ < 2)
    return S_OK;
  const UInt64 base = reader.Position();
  UInt64 stream_size = 0;
  HRESULT hr = reader.GetStreamSize(&stream_size);
  if (FAILED(hr))
    return hr;
  if (stream_size < base || stream_size - base < min_input_)
    return S_OK;
  if (pool_ == nullptr)
    pool_ = std::make_unique<WorkerPool>(workers_);

  HRESULT failure = S_OK;
  ParallelInflateIo io;
  io.read = [&](uint8_t* data, size_t size, size_t* read) {
    failure = reader.Read(data, size, read);
    if (SUCCEEDED(failure))
      failure = writer.ReportProgress(reader.Position());
    return SUCCEEDED(failure);
  };
  io.write = [&](const uint8_t* data, size_t size) {
    failure = writer.Write(data, size);
    return SUCCEEDED(failure);
  };
  ParallelInflateEnd stop;
  if (!InflateInParallel(*pool_, chunk_size_, io, &stop))
    return FAILED(failure) ? failure : E_FAIL;
  *produced = stop.size;

  if (!stop.final_block) {
    hr = reader.SeekTo(base + stop.bit / 8);
    if (FAILED(hr))
      return hr;
    const int used_bits = static_cast<int>(stop.bit % 8);
    uint8_t partial = 0;
    if (used_bits != 0) {
      size_t read = 0;
      hr = reader.Read(&partial, 1, &read);
      if (FAILED(hr))
        return hr;
      // The bit offset lies inside data already read, so the byte is there.
    }
    decoder.Resume(static_cast<uint8_t>(partial >> used_bits), used_bits == 0 ? 0 : 8 - used_bits,
                   stop.window.data(), stop.window.size(), stop.crc, stop.size);
    return S_OK;
  }
  // The trailer follows the final block at the next byte: CRC-32 and size modulo 2^32, checked
  // as the one-thread loop checks them.
  hr = reader.SeekTo(base + (stop.bit + 7) / 8);
  if (FAILED(hr))
    return hr;
  uint8_t trailer[8];
  size_t read = 0;
  hr = reader.Read(trailer, sizeof trailer, &read);
  if (FAILED(hr))
    return hr;
  if (read < sizeof trailer) {
    *end = ParallelMemberEnd::kTruncated;
    return S_OK;
  }
  if (LittleEndian32(trailer) != stop.crc)
    *end = ParallelMemberEnd::kCrcError;
  else if (LittleEndian32(trailer + 4) != static_cast<uint32_t>(stop.size))
    *end = ParallelMemberEnd::kDataError;
  else
    *end = ParallelMemberEnd::kOk;
  return S_OK;
}

}  // namespace orvmodule::gzip
