// LzmaStream: an lzma_stream that is always ended (RAII), so no decoder memory outlives a call.
#ifndef MODULE_XZ_LZMASTREAM_H_
#define MODULE_XZ_LZMASTREAM_H_

#include <lzma.h>

namespace orvmodule {

// Thread safety: none. Owns the liblzma coder that Get() is initialised with.
class LzmaStream {
 public:
  LzmaStream() = default;
  ~LzmaStream() { lzma_end(&stream_); }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;

  lzma_stream* Get() { return &stream_; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace orvmodule

#endif  // MODULE_XZ_LZMASTREAM_H_
