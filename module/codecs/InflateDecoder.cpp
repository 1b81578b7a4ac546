// The inflate decoder over ISA-L.
#include "codecs/InflateDecoder.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvmodule {

// The state holds ISA-L's history and tables, so it lives on the heap and is reused from stream
// to stream.
InflateDecoder::InflateDecoder(Format format) : format_(format), state_(new inflate_state()) {
  Reset();
}

InflateDecoder::~InflateDecoder() = default;

bool InflateDecoder::Reset() {
  isal_inflate_init(state_.get());
  // isal_inflate_init leaves the history buffer as it is. ISA-L decodes a stream's first bytes
  // there, and hands out bytes of it that a damaged stream's reference to before its start, or
  // a match found bad, never wrote: an earlier stream's, or what the heap held.
  std::memset(state_->tmp_out_buffer, 0, sizeof(state_->tmp_out_buffer));
  // Raw deflate leaves the checks to the caller. A gzip member's CRC32 is computed by ISA-L but
  // its trailer checked by the caller, which alone can tell a wrong CRC32 from a wrong ISIZE.
  state_->crc_flag = format_ == Format::kRawDeflate ? ISAL_DEFLATE : ISAL_GZIP_NO_HDR;
  drop_ = 0;
  return true;
}

void InflateDecoder::Resume(uint8_t bits, int bit_count, const uint8_t* window, size_t window_size,
                            uint32_t crc, uint64_t size) {
  Reset();
  if (window_size > 0)
    isal_inflate_set_dict(state_.get(), const_cast<uint8_t*>(window),  // only read
                          static_cast<uint32_t>(window_size));
  state_->read_in = bits;
  state_->read_in_length = bit_count;
  state_->crc = crc;
  state_->total_out = static_cast<uint32_t>(size);
}

DecodeStatus InflateDecoder::Decode(const uint8_t* in, size_t in_bytes, bool /*in_final*/,
                                    size_t* in_used, uint8_t* out, size_t out_bytes,
                                    size_t* out_made) {
  *in_used = 0;
  *out_made = 0;
  for (;;) {
    size_t used = 0;
    size_t made = 0;
    const DecodeStatus status =
        DecodeOnce(in + *in_used, in_bytes - *in_used, &used, out, out_bytes, &made);
    *in_used += used;
    const size_t dropped = static_cast<size_t>(std::min<uint64_t>(drop_, made));
    drop_ -= dropped;
    if (dropped > 0 && dropped < made)
      std::memmove(out, out + dropped, made - dropped);
    *out_made = made - dropped;
    // Output that was all dropped is no step for the caller: decoding goes on here.
    if (*out_made > 0 || dropped == 0 || status != DecodeStatus::kOk)
      return status;
  }
}

DecodeStatus InflateDecoder::DecodeOnce(const uint8_t* in, size_t in_bytes, size_t* in_used,
                                        uint8_t* out, size_t out_bytes, size_t* out_made) {
  const uint32_t in_avail = static_cast<uint32_t>(std::min<size_t>(in_bytes, UINT32_MAX));
  const uint32_t out_avail = static_cast<uint32_t>(std::min<size_t>(out_bytes, UINT32_MAX));
  state_->next_in = const_cast<uint8_t*>(in);  // ISA-L only reads through it
  state_->avail_in = in_avail;
  state_->next_out = out;
  state_->avail_out = out_avail;
  // At some damage ISA-L counts bytes that it never wrote: its fast loop's slop at the room's
  // end (total_out does not count them), and a match whose distance proves bad, counted before
  // it is copied (total_out counts it too). Zeroed beforehand, such bytes are zeros instead of
  // what the room held before (another item's data, freed memory). Only as much as the call can
  // write is zeroed: what its input and buffered bits can decode to (a 2-bit match gives at most
  // 258 bytes) and what ISA-L holds back from the call before, so that reads of a few bytes do
  // not clear the whole room each time.
  const uint64_t decodable =
      (static_cast<uint64_t>(in_avail) * 8 + 64) * 129 + sizeof(state_->tmp_out_buffer) + 1024;
  std::memset(out, 0, static_cast<size_t>(std::min<uint64_t>(out_avail, decodable)));
  const uint32_t total_before = state_->total_out;
  const int result = isal_inflate(state_.get());
  *in_used = in_avail - state_->avail_in;
  *out_made = out_avail - state_->avail_out;
  if (result == ISAL_INCORRECT_CHECKSUM)
    return DecodeStatus::kCheckError;
  if (result < 0) {
    *out_made = std::min<size_t>(*out_made, state_->total_out - total_before);
    return DecodeStatus::kDataError;
  }
  if (state_->block_state == ISAL_BLOCK_FINISH)
    return DecodeStatus::kStreamEnd;
  return DecodeStatus::kOk;
}

uint32_t InflateDecoder::Crc() const {
  return state_->crc;
}

size_t InflateDecoder::ReadAhead(uint8_t* bytes) const {
  // The bit buffer is filled a byte at a time and used from its low end; past the final block,
  // the bits left in the last byte read are padding, and whole bytes follow.
  const int bits = std::max(state_->read_in_length, 0);
  const size_t count = std::min<size_t>(static_cast<size_t>(bits / 8), 8);
  const uint64_t aligned = state_->read_in >> (bits % 8);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(aligned >> (8 * i));
  return count;
}

}  // namespace orvmodule
