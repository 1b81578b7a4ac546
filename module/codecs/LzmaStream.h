// LzmaStream: an lzma_stream that is always ended (RAII), so no decoder memory outlives it.
#ifndef MODULE_CODECS_LZMASTREAM_H_
#define MODULE_CODECS_LZMASTREAM_H_

#include <lzma.h>

#include "codecs/Decoder.h"

namespace orvmodule {

// What a liblzma result means to a handler.
DecodeStatus StatusOfLzmaResult(lzma_ret result);

// Thread safety: none. Owns the liblzma coder that Get() is initialised with.
class LzmaStream {
 public:
  LzmaStream() = default;
  ~LzmaStream() { lzma_end(&stream_); }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;

  lzma_stream* Get() { return &stream_; }

  // One lzma_code call over the given buffers (LZMA_FINISH when `in_final`).
  DecodeStatus Code(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                    uint8_t* out, size_t out_bytes, size_t* out_made) {
    stream_.next_in = in;
    stream_.avail_in = in_bytes;
    stream_.next_out = out;
    stream_.avail_out = out_bytes;
    const lzma_ret result = lzma_code(&stream_, in_final ? LZMA_FINISH : LZMA_RUN);
    *in_used = in_bytes - stream_.avail_in;
    *out_made = out_bytes - stream_.avail_out;
    return result == LZMA_OK ? DecodeStatus::kOk : StatusOfLzmaResult(result);
  }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_LZMASTREAM_H_
