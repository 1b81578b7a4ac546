// In-memory inflate, one-threaded and parallel.
#include "parallel/InflateBuffer.h"

#include <algorithm>
#include <cstring>

#include "codecs/InflateDecoder.h"
#include "parallel/ParallelDeflate.h"

namespace orvmodule {

namespace {

// Decodes in-memory raw deflate, appending to the caller's vector. Drain runs a decoder until the
// stream ends, fails or stalls. The parallel entry point first lets InflateStreamInParallel work
// on the buffer through callbacks that share one position, then, unless that finished the stream,
// has Drain go on from that position with the same decoder.
constexpr size_t kOutStep = 1 << 16;

BufferInflateEnd Drain(InflateDecoder& decoder, const uint8_t* in, size_t size,
                       std::vector<uint8_t>* out) {
  for (;;) {
    const size_t old_size = out->size();
    // Grows by a full step, then trims to what was made: 65536 bytes become 131072, and 65636 if
    // the call makes 100.
    out->resize(old_size + kOutStep);
    size_t used = 0;
    size_t made = 0;
    const DecodeStatus status =
        decoder.Decode(in, size, true, &used, out->data() + old_size, kOutStep, &made);
    out->resize(old_size + made);
    in += used;
    size -= used;
    if (status == DecodeStatus::kStreamEnd)
      return BufferInflateEnd::kOk;
    if (status != DecodeStatus::kOk)
      return BufferInflateEnd::kDataError;
    // With no input used and no output made, another call would loop without progress, so the data
    // ended early.
    if (used == 0 && made == 0)
      return BufferInflateEnd::kTruncated;
  }
}

}  // namespace

BufferInflateEnd InflateBuffer(const uint8_t* in, size_t size, std::vector<uint8_t>* out) {
  InflateDecoder decoder(InflateDecoder::Format::kRawDeflate);
  return Drain(decoder, in, size, out);
}

BufferInflateEnd InflateBufferInParallel(WorkerPool& pool, size_t chunk_size, const uint8_t* in,
                                         size_t size, std::vector<uint8_t>* out,
                                         uint64_t* parallel_bytes) {
  size_t position = 0;
  ParallelDeflateIo io;
  io.read = [&](uint8_t* data, size_t want, size_t* read) {
    *read = std::min(want, size - position);
    if (*read > 0)
      std::memcpy(data, in + position, *read);
    position += *read;
    return true;
  };
  io.seek = [&](uint64_t offset) {
    // The clamp keeps position within size, or the unsigned size - position would wrap: offset 12
    // in 10 bytes gives 10.
    position = static_cast<size_t>(std::min<uint64_t>(offset, size));
    return true;
  };
  io.write = [&](const uint8_t* data, size_t count) {
    out->insert(out->end(), data, data + count);
    return true;
  };
  InflateDecoder decoder(InflateDecoder::Format::kRawDeflate);
  ParallelDeflateResult result;
  ParallelInflateSettings settings;
  settings.chunk_size = chunk_size;
  InflateStreamInParallel(pool, settings, io, decoder, &result);
  if (parallel_bytes != nullptr)
    *parallel_bytes = result.size;
  if (result.finished)
    return BufferInflateEnd::kOk;
  // An early stop of the parallel part is no verdict on the data; this pass decides between the
  // three results.
  return Drain(decoder, in + position, size - position, out);
}

}  // namespace orvmodule
