// One .xz stream through liblzma, single-threaded or with its threaded decoder.
#ifndef MODULE_CODECS_XZDECODER_H_
#define MODULE_CODECS_XZDECODER_H_

#include <cstdint>

#include "codecs/Decoder.h"
#include "codecs/LzmaStream.h"

namespace orvmodule {

// Decodes one xz stream (not the streams after it). liblzma reports a check mismatch as
// kDataError. Thread safety: none; with threads, liblzma's workers decode blocks while every
// call is made on the caller's thread.
class XzDecoder final : public Decoder {
 public:
  struct Options {
    // 0: liblzma's single-threaded decoder; more: its threaded decoder with that many threads.
    uint32_t threads = 0;
    bool ignore_check = false;
    // The decoder fails with kMemoryLimit rather than use more than this.
    uint64_t memlimit_stop = UINT64_MAX;
    // The threaded decoder uses fewer threads, or one, to stay below this.
    uint64_t memlimit_threading = UINT64_MAX;
  };

  explicit XzDecoder(const Options& options);

  // kOk when liblzma set the decoder up; otherwise what Decode will keep returning.
  DecodeStatus InitStatus() const { return init_status_; }

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override;

 private:
  LzmaStream stream_;
  DecodeStatus init_status_;
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_XZDECODER_H_
