// The bzip2 decoder over libbz2.
#include "codecs/Bzip2Decoder.h"

#include <algorithm>
#include <climits>

namespace orvmodule {

Bzip2Decoder::Bzip2Decoder() {
  // A constructor has no status to return, so a failed init is kept in ready_: Decode then reports
  // kOutOfMemory and the destructor skips BZ2_bzDecompressEnd.
  ready_ = BZ2_bzDecompressInit(&stream_, /*verbosity=*/0, /*small=*/0) == BZ_OK;
}

Bzip2Decoder::~Bzip2Decoder() {
  if (ready_)
    BZ2_bzDecompressEnd(&stream_);
}

DecodeStatus Bzip2Decoder::Decode(const uint8_t* in, size_t in_bytes, bool /*in_final*/,
                                  size_t* in_used, uint8_t* out, size_t out_bytes,
                                  size_t* out_made) {
  *in_used = 0;
  *out_made = 0;
  if (!ready_)
    return DecodeStatus::kOutOfMemory;
  // libbz2 counts in unsigned int, so a larger buffer is offered only in part. The byte counts
  // below are taken from these clamped values, not from in_bytes and out_bytes.
  unsigned in_avail = static_cast<unsigned>(std::min<size_t>(in_bytes, UINT_MAX));
  unsigned out_avail = static_cast<unsigned>(std::min<size_t>(out_bytes, UINT_MAX));
  stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
  stream_.avail_in = in_avail;
  stream_.next_out = reinterpret_cast<char*>(out);
  stream_.avail_out = out_avail;
  int result = BZ2_bzDecompress(&stream_);
  *in_used = in_avail - stream_.avail_in;
  *out_made = out_avail - stream_.avail_out;
  switch (result) {
    case BZ_OK:
      return DecodeStatus::kOk;
    case BZ_STREAM_END:
      return DecodeStatus::kStreamEnd;
    case BZ_MEM_ERROR:
      return DecodeStatus::kOutOfMemory;
    // A call after BZ_STREAM_END also lands here, as BZ_SEQUENCE_ERROR; Reset is not overridden,
    // so another stream needs a new decoder.
    default:
      return DecodeStatus::kDataError;
  }
}

}  // namespace orvmodule
