// The streaming decoder interface that the handlers drive: one compressed stream, in pieces.
#ifndef MODULE_CODECS_DECODER_H_
#define MODULE_CODECS_DECODER_H_

#include <cstddef>
#include <cstdint>

namespace orvmodule {

// What a Decode call met. Each handler maps these to its operation results.
enum class DecodeStatus {
  kOk,                  // progress made (or more input is needed)
  kStreamEnd,           // the compressed stream ended; no more output follows
  kDataError,           // the compressed data is invalid
  kCheckError,          // the data decoded, but the stream's own check (a CRC) does not match
  kNoProgress,          // liblzma: no progress is possible with the input and room given
  kUnsupportedOptions,  // the stream asks for a filter, check or option this library lacks
  kMemoryLimit,         // the stream needs more memory than the decoder's bound
  kOutOfMemory,         // the decoder could not allocate what it needs
};

// Decodes one compressed stream in pieces, into caller-owned buffers.
// Thread safety: none; one stream on one thread.
class Decoder {
 public:
  virtual ~Decoder() = default;
  // Consumes from `in` and produces into `out`; sets `*in_used` and `*out_made`. `in_final`
  // says that `in` holds the last of the stream's compressed bytes. A call with room in `out`
  // that neither consumes nor produces, while `in_final`, means the data ended too early.
  virtual DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                              uint8_t* out, size_t out_bytes, size_t* out_made) = 0;
  // Readies the decoder for a new stream, keeping what it allocated; false when it cannot be
  // reused (a new one is then made).
  virtual bool Reset() { return false; }
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_DECODER_H_
