// Deflate through ISA-L's igzip inflate, chosen for its speed over zlib.
#ifndef MODULE_CODECS_INFLATEDECODER_H_
#define MODULE_CODECS_INFLATEDECODER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codecs/Decoder.h"

struct inflate_state;

namespace orvmodule {

// Inflates raw deflate data, or a gzip member's deflate data with the CRC32 of its output (Crc).
// A gzip member's header and trailer are the caller's to read: after kStreamEnd, the bytes that
// ISA-L took from the input past the deflate data (the start of the trailer) are ReadAhead.
// Memory: one inflate state (about 85 KiB), kept across Reset. Thread safety: none.
class InflateDecoder final : public Decoder {
 public:
  enum class Format { kRawDeflate, kGzipMemberBody };

  explicit InflateDecoder(Format format);
  ~InflateDecoder() override;
  InflateDecoder(const InflateDecoder&) = delete;
  InflateDecoder& operator=(const InflateDecoder&) = delete;

  // `in_final` is not needed: deflate data marks its own end. After kDataError, `*out_made`
  // counts no bytes past what ISA-L decoded before the damage but a match it found bad, which
  // is zeros, as is any byte it left unwritten.
  DecodeStatus Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                      uint8_t* out, size_t out_bytes, size_t* out_made) override;
  bool Reset() override;
  // Readies the decoder to go on with a stream from inside it, at a block start: `bits` are the
  // `bit_count` (< 8) unused bits of the byte before the next input, `window` the bytes before
  // (at most 32 KiB are used), and `crc` and `size` the CRC-32 and count of all bytes before, so
  // that Crc() still covers the whole member. REQUIRES: the window is
  // 32 KiB, or all that came before (then `size` is its length): ISA-L checks a distance against
  // the window and the count together.
  void Resume(uint8_t bits, int bit_count, const uint8_t* window, size_t window_size, uint32_t crc,
              uint64_t size);

  // The next `bytes` of output are decoded but not handed out (the caller has them already);
  // Reset ends that.
  void DropOutput(uint64_t bytes) { drop_ = bytes; }

  // kGzipMemberBody: the CRC32 of the output so far (dropped bytes too).
  uint32_t Crc() const;
  // After kStreamEnd: copies the whole bytes already taken from the input past the deflate
  // data to `bytes` (room for 8) and returns their number (0 to 8).
  size_t ReadAhead(uint8_t* bytes) const;

 private:
  DecodeStatus DecodeOnce(const uint8_t* in, size_t in_bytes, size_t* in_used, uint8_t* out,
                          size_t out_bytes, size_t* out_made);

  Format format_;
  std::unique_ptr<inflate_state> state_;
  uint64_t drop_ = 0;
};

}  // namespace orvmodule

#endif  // MODULE_CODECS_INFLATEDECODER_H_
