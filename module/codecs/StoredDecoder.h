// The copy "decoder" of data stored without compression.
#ifndef MODULE_CODECS_STOREDDECODER_H_
#define MODULE_CODECS_STOREDDECODER_H_

#include "codecs/Decoder.h"

namespace orvmodule {

// Copies input to output; the stream ends with the final input. Thread safety: none.
class StoredDecoder final : public Decoder {
 public:
  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override;
  bool Reset() override { return true; }
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_STOREDDECODER_H_
