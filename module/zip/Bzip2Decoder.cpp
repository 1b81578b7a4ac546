// Bzip2 (method 12) through libbz2; its memory is bounded by the largest block size (~4 MiB).
#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "Decoder.h"

namespace zip {
namespace {

class Bzip2Decoder : public Decoder {
 public:
  Bzip2Decoder() { ready_ = BZ2_bzDecompressInit(&stream_, /*verbosity=*/0, /*small=*/0) == BZ_OK; }
  ~Bzip2Decoder() override {
    if (ready_)
      BZ2_bzDecompressEnd(&stream_);
  }
  // libbz2's state points back to the bz_stream it was set up with, so a copy would not work.
  Bzip2Decoder(const Bzip2Decoder&) = delete;
  Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool /*in_final*/, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override {
    *in_used = 0;
    *out_made = 0;
    if (!ready_)
      return DecodeStatus::kUnsupported;
    // libbz2 counts in unsigned int, so a buffer over 4 GiB - 1 is handed over in part; the two
    // counts returned tell the caller where to continue.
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
      // Also the result when the input ran out or the output is full, so a truncated stream ends
      // in kOk with nothing consumed or made.
      case BZ_OK:
        return DecodeStatus::kOk;
      case BZ_STREAM_END:
        return DecodeStatus::kStreamEnd;
      case BZ_MEM_ERROR:
        return DecodeStatus::kUnsupported;
      // Includes a call after the stream's end, which libbz2 refuses as out of sequence.
      default:
        return DecodeStatus::kDataError;
    }
  }

 private:
  bz_stream stream_ = {};
  bool ready_ = false;
};

}  // namespace

std::unique_ptr<Decoder> CreateBzip2Decoder() {
  return std::make_unique<Bzip2Decoder>();
}

}  // namespace zip
