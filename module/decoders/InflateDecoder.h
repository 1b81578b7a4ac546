// Deflate through ISA-L's igzip inflate, chosen for its speed over zlib.
#ifndef MODULE_DECODERS_INFLATEDECODER_H_
#define MODULE_DECODERS_INFLATEDECODER_H_

#include <memory>

#include "decoders/Decoder.h"

struct inflate_state;

namespace orvmodule {

// Inflates raw deflate data, or a gzip member's deflate data followed by its trailer (CRC32 and
// ISIZE, checked by ISA-L: a mismatch is kCheckError). The gzip header is the caller's to parse.
// Memory: one inflate state (about 85 KiB), kept across Reset. Thread safety: none.
class InflateDecoder final : public Decoder {
 public:
  enum class Format { kRawDeflate, kGzipMemberBody };

  explicit InflateDecoder(Format format);
  ~InflateDecoder() override;
  InflateDecoder(const InflateDecoder&) = delete;
  InflateDecoder& operator=(const InflateDecoder&) = delete;

  // `in_final` is not needed: deflate data marks its own end.
  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override;
  bool Reset() override;

 private:
  Format format_;
  std::unique_ptr<inflate_state> state_;
};

}  // namespace orvmodule

#endif  // MODULE_DECODERS_INFLATEDECODER_H_
