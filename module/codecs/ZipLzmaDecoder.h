// LZMA with the header that zip puts before it (method 14), through liblzma's raw decoder.
#ifndef MODULE_CODECS_ZIPLZMADECODER_H_
#define MODULE_CODECS_ZIPLZMADECODER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/Decoder.h"
#include "codecs/LzmaStream.h"

namespace orvmodule {

// Decodes the 9-byte zip LZMA header (version, size of the properties, the 5-byte LZMA
// properties) and the LZMA data after it. `uncompressed_bytes` ends the stream, which may or may
// not carry an end marker; a dictionary that the data really needs beyond
// `max_dictionary_bytes` is kMemoryLimit. Thread safety: none.
class ZipLzmaDecoder final : public Decoder {
 public:
  ZipLzmaDecoder(uint64_t uncompressed_bytes, uint64_t max_dictionary_bytes);
  ~ZipLzmaDecoder() override;

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override;

  static constexpr size_t kPropertiesBytes = 5;
  static constexpr size_t kHeaderBytes = 4 + kPropertiesBytes;

 private:
  struct FreeOptions {
    void operator()(void* options) const;
  };

  DecodeStatus Start();

  uint64_t uncompressed_bytes_;
  uint64_t max_dictionary_bytes_;
  uint8_t header_[kHeaderBytes] = {};
  size_t header_filled_ = 0;
  std::unique_ptr<void, FreeOptions> options_;
  LzmaStream stream_;
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_ZIPLZMADECODER_H_
