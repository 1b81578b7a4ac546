// LZMA (method 14, with the zip LZMA header) and xz (method 95) through liblzma.
#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Decoder.h"

namespace zip {
namespace {

// liblzma's own bookkeeping beside the dictionary.
constexpr uint64_t kDecoderOverheadBytes = 8ull << 20;
constexpr uint32_t kMinDictionaryBytes = 4096;

// The zip LZMA header: version (2 bytes), size of the properties (2 bytes, always 5), and the
// 5-byte LZMA properties (lc/lp/pb and the dictionary size).
constexpr size_t kPropertiesBytes = 5;
constexpr size_t kZipLzmaHeaderBytes = 4 + kPropertiesBytes;

// One liblzma stream, ended on destruction.
class LzmaStream {
 public:
  LzmaStream() = default;
  ~LzmaStream() { lzma_end(&stream_); }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;
  lzma_stream* get() { return &stream_; }

  DecodeStatus Code(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                    uint8_t* out, size_t out_bytes, size_t* out_made) {
    stream_.next_in = in;
    stream_.avail_in = in_bytes;
    stream_.next_out = out;
    stream_.avail_out = out_bytes;
    lzma_ret result = lzma_code(&stream_, in_final ? LZMA_FINISH : LZMA_RUN);
    *in_used = in_bytes - stream_.avail_in;
    *out_made = out_bytes - stream_.avail_out;
    switch (result) {
      case LZMA_OK:
      case LZMA_BUF_ERROR:  // no progress possible: the caller sees that nothing moved
        return DecodeStatus::kOk;
      case LZMA_STREAM_END:
        return DecodeStatus::kStreamEnd;
      case LZMA_MEM_ERROR:
      case LZMA_MEMLIMIT_ERROR:
        return DecodeStatus::kUnsupported;
      default:
        return DecodeStatus::kDataError;
    }
  }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

class XzDecoder : public Decoder {
 public:
  XzDecoder() {
    ready_ = lzma_stream_decoder(stream_.get(), kMaxDictionaryBytes + kDecoderOverheadBytes,
                                 /*flags=*/0) == LZMA_OK;
  }

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override {
    *in_used = 0;
    *out_made = 0;
    if (!ready_)
      return DecodeStatus::kUnsupported;
    return stream_.Code(in, in_bytes, in_final, in_used, out, out_bytes, out_made);
  }

 private:
  LzmaStream stream_;
  bool ready_ = false;
};

class ZipLzmaDecoder : public Decoder {
 public:
  explicit ZipLzmaDecoder(uint64_t uncompressed_bytes) : uncompressed_bytes_(uncompressed_bytes) {}

  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override {
    *in_used = 0;
    *out_made = 0;
    if (header_filled_ < kZipLzmaHeaderBytes) {
      size_t take = std::min(in_bytes, kZipLzmaHeaderBytes - header_filled_);
      std::memcpy(header_ + header_filled_, in, take);
      header_filled_ += take;
      *in_used = take;
      if (header_filled_ < kZipLzmaHeaderBytes)
        return DecodeStatus::kOk;
      DecodeStatus status = Start();
      if (status != DecodeStatus::kOk)
        return status;
      in += take;
      in_bytes -= take;
    }
    size_t used = 0;
    DecodeStatus status = stream_.Code(in, in_bytes, in_final, &used, out, out_bytes, out_made);
    *in_used += used;
    return status;
  }

 private:
  struct FreeOptions {
    void operator()(void* options) const { std::free(options); }
  };

  DecodeStatus Start() {
    if (header_[2] != kPropertiesBytes || header_[3] != 0)
      return DecodeStatus::kDataError;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], /*allocator=*/nullptr, header_ + 4, kPropertiesBytes) !=
        LZMA_OK) {
      return DecodeStatus::kDataError;
    }
    options_.reset(filters[0].options);
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // Matches never reach back past the start of the output, so a dictionary larger than the
    // entry is never used; only a dictionary that is really needed counts against the bound.
    uint64_t dictionary = std::min<uint64_t>(options->dict_size, uncompressed_bytes_);
    dictionary = std::max<uint64_t>(dictionary, kMinDictionaryBytes);
    if (dictionary > kMaxDictionaryBytes)
      return DecodeStatus::kUnsupported;
    options->dict_size = static_cast<uint32_t>(dictionary);
    // The directory's size ends the stream; an end marker may follow it or not.
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<uint32_t>(uncompressed_bytes_);
    options->ext_size_high = static_cast<uint32_t>(uncompressed_bytes_ >> 32);
    switch (lzma_raw_decoder(stream_.get(), filters)) {
      case LZMA_OK:
        return DecodeStatus::kOk;
      case LZMA_MEM_ERROR:
        return DecodeStatus::kUnsupported;
      default:
        return DecodeStatus::kDataError;
    }
  }

  uint64_t uncompressed_bytes_;
  uint8_t header_[kZipLzmaHeaderBytes] = {};
  size_t header_filled_ = 0;
  std::unique_ptr<void, FreeOptions> options_;
  LzmaStream stream_;
};

}  // namespace

std::unique_ptr<Decoder> CreateXzDecoder() {
  return std::make_unique<XzDecoder>();
}

std::unique_ptr<Decoder> CreateZipLzmaDecoder(uint64_t uncompressed_bytes) {
  return std::make_unique<ZipLzmaDecoder>(uncompressed_bytes);
}

}  // namespace zip
