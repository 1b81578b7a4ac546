// The method factory and the stored (method 0) copy decoder.
#include "Decoder.h"

#include <algorithm>
#include <cstring>

#include "ZipFormat.h"

namespace zip {
namespace {

// Copies stored data through unchanged and keeps no state between calls, so the caller must
// advance both buffers by the returned counts.
class StoredDecoder : public Decoder {
 public:
  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override {
    size_t take = std::min(in_bytes, out_bytes);
    // Skips memcpy for an empty piece, where either pointer may be null.
    if (take > 0)
      std::memcpy(out, in, take);
    *in_used = take;
    *out_made = take;
    // Ends only once the last input is fully copied: 10 final bytes with room for 4 per call give
    // kOk, kOk, then kStreamEnd. Empty final input ends at once.
    return in_final && take == in_bytes ? DecodeStatus::kStreamEnd : DecodeStatus::kOk;
  }
  bool Reset() override { return true; }
};

}  // namespace

std::unique_ptr<Decoder> CreateStoredDecoder() {
  return std::make_unique<StoredDecoder>();
}

std::unique_ptr<Decoder> CreateDecoder(uint16_t method, uint64_t uncompressed_bytes) {
  switch (method) {
    case kMethodStored:
      return CreateStoredDecoder();
    case kMethodDeflate:
      return CreateInflateDecoder();
    case kMethodBzip2:
      return CreateBzip2Decoder();
    case kMethodLzma:
      // Only this decoder receives the stated size; the other methods ignore it.
      return CreateZipLzmaDecoder(uncompressed_bytes);
    case kMethodXz:
      return CreateXzDecoder();
    default:
      return nullptr;
  }
}

}  // namespace zip
