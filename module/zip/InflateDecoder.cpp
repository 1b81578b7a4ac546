// Deflate (method 8) through ISA-L's igzip inflate, chosen for its speed over zlib.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <climits>

#include "Decoder.h"

namespace zip {
namespace {

class InflateDecoder : public Decoder {
 public:
  // The state holds ISA-L's history and tables (about 85 KiB), so it lives on the heap and is
  // reused from entry to entry.
  // (Not value-initialized: isal_inflate_init sets what the decoder reads.)
  InflateDecoder() : state_(new inflate_state) { Reset(); }

  bool Reset() override {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_DEFLATE;  // raw deflate; the entry's CRC is checked by the caller
    return true;
  }

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool /*in_final*/, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override {
    uint32_t in_avail = static_cast<uint32_t>(std::min<size_t>(in_bytes, UINT32_MAX));
    uint32_t out_avail = static_cast<uint32_t>(std::min<size_t>(out_bytes, UINT32_MAX));
    state_->next_in = const_cast<uint8_t*>(in);  // ISA-L only reads through it
    state_->avail_in = in_avail;
    state_->next_out = out;
    state_->avail_out = out_avail;
    int result = isal_inflate(state_.get());
    *in_used = in_avail - state_->avail_in;
    *out_made = out_avail - state_->avail_out;
    if (result < 0)
      return DecodeStatus::kDataError;
    if (state_->block_state == ISAL_BLOCK_FINISH)
      return DecodeStatus::kStreamEnd;
    return DecodeStatus::kOk;
  }

 private:
  std::unique_ptr<inflate_state> state_;
};

}  // namespace

std::unique_ptr<Decoder> CreateInflateDecoder() {
  return std::make_unique<InflateDecoder>();
}

}  // namespace zip
