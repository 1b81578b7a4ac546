// The stored copy decoder.
#include "codecs/StoredDecoder.h"

#include <algorithm>
#include <cstring>

namespace orvmodule {

DecodeStatus StoredDecoder::Decode(const uint8_t* in, size_t in_bytes, bool in_final,
                                   size_t* in_used, uint8_t* out, size_t out_bytes,
                                   size_t* out_made) {
  size_t take = std::min(in_bytes, out_bytes);
  if (take > 0)
    std::memcpy(out, in, take);
  *in_used = take;
  *out_made = take;
  // The end needs room for all of the final input: with 10 final bytes and room for 4, this
  // returns kOk, and a later call copies the other 6.
  return in_final && take == in_bytes ? DecodeStatus::kStreamEnd : DecodeStatus::kOk;
}

}  // namespace orvmodule
