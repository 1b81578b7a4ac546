// The gzip member header parser (RFC 1952 section 2.3).
#include "gzip/GzipHeader.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>

namespace orvmodule::gzip {

namespace {

constexpr uint8_t kMethodDeflate = 8;
constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
// BGZF's extra field: one subfield "BC" of two bytes, the member's size less one.
constexpr uint32_t kBgzfExtraSize = 6;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagReserved = 0xE0;
constexpr size_t kFixedSize = 10;

// Consumes header bytes while keeping the CRC32 of all of them.
class HeaderCursor {
 public:
  explicit HeaderCursor(InStreamReader& reader) : reader_(reader) {}

  // Copies `size` bytes (size <= the reader's buffer) to `out`; false at the end of input.
  HRESULT Take(uint8_t* out, size_t size, bool* ok) {
    HRESULT hr = reader_.Ensure(size, ok);
    if (FAILED(hr) || !*ok)
      return hr;
    std::memcpy(out, reader_.Data(), size);
    Consume(size);
    return S_OK;
  }
  // Skips `size` bytes; false at the end of input.
  HRESULT Skip(uint64_t size, bool* ok) {
    while (size > 0) {
      HRESULT hr = reader_.Ensure(1, ok);
      if (FAILED(hr) || !*ok)
        return hr;
      const size_t count = static_cast<size_t>(std::min<uint64_t>(size, reader_.Available()));
      Consume(count);
      size -= count;
    }
    *ok = true;
    return S_OK;
  }
  // Skips a zero-terminated text, the zero included; false at the end of input.
  HRESULT SkipText(bool* ok) {
    for (;;) {
      HRESULT hr = reader_.Ensure(1, ok);
      if (FAILED(hr) || !*ok)
        return hr;
      const uint8_t* data = reader_.Data();
      const size_t available = reader_.Available();
      const void* zero = std::memchr(data, 0, available);
      if (zero != nullptr) {
        Consume(static_cast<const uint8_t*>(zero) - data + 1);
        return S_OK;
      }
      Consume(available);
    }
  }
  uint32_t Crc() const { return crc_; }

 private:
  void Consume(size_t count) {
    crc_ = crc32_gzip_refl(crc_, reader_.Data(), count);
    reader_.Consume(count);
  }

  InStreamReader& reader_;
  uint32_t crc_ = 0;
};

}  // namespace

HRESULT ReadGzipHeader(InStreamReader& reader, GzipHeader* header, HeaderStatus* status) {
  HeaderCursor cursor(reader);
  uint8_t fixed[kFixedSize];
  bool ok = false;
  HRESULT hr = reader.Ensure(kFixedSize, &ok);
  if (FAILED(hr))
    return hr;
  // The magic and method decide whether this is gzip at all, even when the rest is cut off.
  const size_t have = std::min(reader.Available(), size_t{3});
  const uint8_t expected[3] = {kId1, kId2, kMethodDeflate};
  if (std::memcmp(reader.Data(), expected, have) != 0 ||
      (reader.Available() > 3 && (reader.Data()[3] & kFlagReserved) != 0)) {
    *status = HeaderStatus::kNotGzip;
    return S_OK;
  }
  *status = HeaderStatus::kTruncated;
  hr = cursor.Take(fixed, kFixedSize, &ok);
  if (FAILED(hr) || !ok)
    return hr;
  header->flags = fixed[3];
  header->mtime = uint32_t{fixed[4]} | uint32_t{fixed[5]} << 8 | uint32_t{fixed[6]} << 16 |
                  uint32_t{fixed[7]} << 24;
  if ((header->flags & kFlagExtra) != 0) {
    uint8_t length[2];
    hr = cursor.Take(length, sizeof(length), &ok);
    if (FAILED(hr) || !ok)
      return hr;
    const uint32_t extra_size = uint32_t{length[0]} | uint32_t{length[1]} << 8;
    if (extra_size == kBgzfExtraSize) {
      uint8_t extra[kBgzfExtraSize];
      hr = cursor.Take(extra, sizeof(extra), &ok);
      if (FAILED(hr) || !ok)
        return hr;
      if (extra[0] == 'B' && extra[1] == 'C' && extra[2] == 2 && extra[3] == 0)
        header->member_size = (uint32_t{extra[4]} | uint32_t{extra[5]} << 8) + 1u;
    } else {
      hr = cursor.Skip(extra_size, &ok);
      if (FAILED(hr) || !ok)
        return hr;
    }
  }
  if ((header->flags & kFlagName) != 0) {
    hr = cursor.SkipText(&ok);
    if (FAILED(hr) || !ok)
      return hr;
  }
  if ((header->flags & kFlagComment) != 0) {
    hr = cursor.SkipText(&ok);
    if (FAILED(hr) || !ok)
      return hr;
  }
  if ((header->flags & kFlagHeaderCrc) != 0) {
    const uint16_t expected_crc = static_cast<uint16_t>(cursor.Crc());
    uint8_t stored[2];
    hr = cursor.Take(stored, sizeof(stored), &ok);
    if (FAILED(hr) || !ok)
      return hr;
    if ((uint16_t{stored[0]} | uint16_t(stored[1] << 8)) != expected_crc) {
      *status = HeaderStatus::kBadCrc;
      return S_OK;
    }
  }
  *status = HeaderStatus::kOk;
  return S_OK;
}

}  // namespace orvmodule::gzip
