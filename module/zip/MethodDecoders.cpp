// The zip method factory over the module's decoders.
#include "zip/MethodDecoders.h"

#include "codecs/Bzip2Decoder.h"
#include "codecs/InflateDecoder.h"
#include "codecs/StoredDecoder.h"
#include "codecs/XzDecoder.h"
#include "codecs/ZipLzmaDecoder.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {

namespace {
// liblzma's own bookkeeping beside the dictionary.
constexpr uint64_t kDecoderOverheadBytes = 8ull << 20;
}  // namespace

std::unique_ptr<Decoder> CreateDecoder(uint16_t method, uint64_t uncompressed_bytes) {
  switch (method) {
    case kMethodStored:
      return std::make_unique<StoredDecoder>();
    case kMethodDeflate:
      // Zip stores bare deflate blocks, with no zlib or gzip wrapper around them.
      return std::make_unique<InflateDecoder>(InflateDecoder::Format::kRawDeflate);
    case kMethodBzip2:
      return std::make_unique<Bzip2Decoder>();
    case kMethodLzma:
      return std::make_unique<ZipLzmaDecoder>(uncompressed_bytes, kMaxDictionaryBytes);
    case kMethodXz: {
      XzDecoder::Options options;
      // liblzma's memory limit covers its whole decoder state, not just the dictionary: 128 MiB +
      // 8 MiB gives 136 MiB, so an xz entry with a full 128 MiB dictionary still fits.
      options.memlimit_stop = kMaxDictionaryBytes + kDecoderOverheadBytes;
      return std::make_unique<XzDecoder>(options);
    }
    default:
      // Method 99 (kMethodAes) also ends here, so test the result before use.
      return nullptr;
  }
}

}  // namespace orvmodule::zip
