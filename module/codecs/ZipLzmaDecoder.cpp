// The zip LZMA decoder over liblzma's raw LZMA1 decoder.
#include "codecs/ZipLzmaDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvmodule {

namespace {
constexpr uint32_t kMinDictionaryBytes = 4096;
}  // namespace

void ZipLzmaDecoder::FreeOptions::operator()(void* options) const {
  std::free(options);
}

ZipLzmaDecoder::ZipLzmaDecoder(uint64_t uncompressed_bytes, uint64_t max_dictionary_bytes)
    : uncompressed_bytes_(uncompressed_bytes), max_dictionary_bytes_(max_dictionary_bytes) {}

ZipLzmaDecoder::~ZipLzmaDecoder() = default;

DecodeStatus ZipLzmaDecoder::Decode(const uint8_t* in, size_t in_bytes, bool in_final,
                                    size_t* in_used, uint8_t* out, size_t out_bytes,
                                    size_t* out_made) {
  *in_used = 0;
  *out_made = 0;
  if (header_filled_ < kHeaderBytes) {
    size_t take = std::min(in_bytes, kHeaderBytes - header_filled_);
    std::memcpy(header_ + header_filled_, in, take);
    header_filled_ += take;
    *in_used = take;
    if (header_filled_ < kHeaderBytes)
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

DecodeStatus ZipLzmaDecoder::Start() {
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
  if (dictionary > max_dictionary_bytes_)
    return DecodeStatus::kMemoryLimit;
  options->dict_size = static_cast<uint32_t>(dictionary);
  // The stated size ends the stream; an end marker may follow it or not.
  filters[0].id = LZMA_FILTER_LZMA1EXT;
  options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options->ext_size_low = static_cast<uint32_t>(uncompressed_bytes_);
  options->ext_size_high = static_cast<uint32_t>(uncompressed_bytes_ >> 32);
  switch (lzma_raw_decoder(stream_.Get(), filters)) {
    case LZMA_OK:
      return DecodeStatus::kOk;
    case LZMA_MEM_ERROR:
      return DecodeStatus::kOutOfMemory;
    default:
      return DecodeStatus::kDataError;
  }
}

}  // namespace orvmodule
