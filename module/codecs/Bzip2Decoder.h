// Bzip2 through libbz2; its memory is bounded by the largest block size (~4 MiB).
#ifndef MODULE_CODECS_BZIP2DECODER_H_
#define MODULE_CODECS_BZIP2DECODER_H_

#include <bzlib.h>

#include "codecs/Decoder.h"

namespace orvmodule {

// Decodes one bzip2 stream. Thread safety: none.
class Bzip2Decoder final : public Decoder {
 public:
  Bzip2Decoder();
  ~Bzip2Decoder() override;
  Bzip2Decoder(const Bzip2Decoder&) = delete;
  Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override;

 private:
  bz_stream stream_ = {};
  bool ready_ = false;
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_BZIP2DECODER_H_
