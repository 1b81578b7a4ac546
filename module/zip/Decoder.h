// The streaming decoder interface of the zip compression methods, and the method factory.
#ifndef MODULE_ZIP_DECODER_H_
#define MODULE_ZIP_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zip {

enum class DecodeStatus {
  kOk,           // progress made (or more input is needed)
  kStreamEnd,    // the compressed stream ended; no more output follows
  kDataError,    // the compressed data is invalid
  kUnsupported,  // valid data that this decoder does not handle (e.g. beyond its memory bound)
};

// Decodes one entry's compressed data in pieces, into caller-owned buffers.
// Thread safety: none; one entry on one thread.
class Decoder {
 public:
  virtual ~Decoder() = default;
  // Consumes from `in` and produces into `out`; sets `*in_used` and `*out_made`. `in_final`
  // says that `in` holds the last of the entry's compressed bytes. A call with room in `out`
  // that neither consumes nor produces, while `in_final`, means the data ended too early.
  virtual DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                              uint8_t* out, size_t out_bytes, size_t* out_made) = 0;
  // Readies the decoder for a new entry's stream, keeping what it allocated; false when it cannot
  // be reused (a new one is then made).
  virtual bool Reset() { return false; }
};

// Upper bound of the dictionary memory that one LZMA or xz entry may need (128 MiB, enough
// for the strongest presets of the common tools); larger dictionaries are unsupported.
constexpr uint64_t kMaxDictionaryBytes = 128ull << 20;

// A decoder for zip method `method` (0 stored, 8 deflate, 12 bzip2, 14 LZMA, 95 xz), or null
// for a method without one. `uncompressed_bytes` is the size the directory states; it ends an
// LZMA stream, which may or may not carry an end marker.
std::unique_ptr<Decoder> CreateDecoder(uint16_t method, uint64_t uncompressed_bytes);

// The decoders, one file each.
std::unique_ptr<Decoder> CreateStoredDecoder();
std::unique_ptr<Decoder> CreateInflateDecoder();
std::unique_ptr<Decoder> CreateBzip2Decoder();
std::unique_ptr<Decoder> CreateZipLzmaDecoder(uint64_t uncompressed_bytes);
std::unique_ptr<Decoder> CreateXzDecoder();

}  // namespace zip

#endif  // MODULE_ZIP_DECODER_H_
