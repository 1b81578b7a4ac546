// In-memory inflate, one-threaded and parallel.
#include "decoders/InflateBuffer.h"

#include <algorithm>
#include <cstring>

#include "decoders/InflateDecoder.h"
#include "decoders/ParallelInflate.h"

namespace orvmodule {

namespace {

constexpr size_t kOutStep = 1 << 16;

// Appends to whatever `out` already holds, so it can finish output that another decoder began. On
// an error, the bytes made up to then stay in `out`.
BufferInflateEnd Drain(InflateDecoder& decoder, const uint8_t* in, size_t size,
                       std::vector<uint8_t>* out) {
  for (;;) {
    const size_t old_size = out->size();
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
    // All the input was offered and there was room for output, so a call that moves neither can
    // only mean the data stops before its final block.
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
  ParallelInflateIo io;
  io.read = [&](uint8_t* data, size_t want, size_t* read) {
    *read = std::min(want, size - position);
    if (*read > 0)
      std::memcpy(data, in + position, *read);
    position += *read;
    return true;
  };
  io.write = [&](const uint8_t* data, size_t count) {
    out->insert(out->end(), data, data + count);
    return true;
  };
  ParallelInflateEnd end;
  // The result needs no check: it is false only when a callback returns false, and these two never
  // do.
  InflateInParallel(pool, chunk_size, io, &end);
  if (parallel_bytes != nullptr)
    *parallel_bytes = end.size;
  if (end.final_block)
    return BufferInflateEnd::kOk;
  InflateDecoder decoder(InflateDecoder::Format::kRawDeflate);
  // The parallel part may stop inside a byte. With end.bit = 43, byte is 5 and used_bits 3: the
  // upper 5 bits of in[5] go to Resume as `partial`, and whole bytes go on from in[6].
  const size_t byte = static_cast<size_t>(end.bit / 8);
  const int used_bits = static_cast<int>(end.bit % 8);
  size_t next = byte;
  uint8_t partial = 0;
  if (used_bits != 0)
    partial = static_cast<uint8_t>(in[next++] >> used_bits);
  // If the parallel part stopped before writing anything, bit, window, crc and size are all zero
  // or empty, and this decodes from the first byte.
  decoder.Resume(partial, used_bits == 0 ? 0 : 8 - used_bits, end.window.data(), end.window.size(),
                 end.crc, end.size);
  return Drain(decoder, in + next, size - next, out);
}

}  // namespace orvmodule
