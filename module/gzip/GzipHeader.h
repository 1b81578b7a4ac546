// The gzip member header: read and checked in a stream, without trusting any length in it.
#ifndef MODULE_GZIP_GZIPHEADER_H_
#define MODULE_GZIP_GZIPHEADER_H_

#include <cstdint>

#include "handler/InStreamReader.h"

namespace orvmodule::gzip {

constexpr uint8_t kId1 = 0x1F;
constexpr uint8_t kId2 = 0x8B;

// What a member header tells the handler (the name and comment are skipped, not kept).
struct GzipHeader {
  uint32_t mtime = 0;  // Unix seconds; 0 when the header has none
  uint8_t flags = 0;
  // The whole member's bytes when the header states them (the "BC" extra subfield that BGZF,
  // bgzip's block gzip, writes); 0 when it does not.
  uint32_t member_size = 0;
};

enum class HeaderStatus {
  kOk,
  kNotGzip,    // no magic, a method other than deflate, or reserved flag bits
  kTruncated,  // the input ended inside the header
  kBadCrc,     // the header's own CRC16 does not match
};

// Reads one member header at the reader's position (ID1 ID2 CM FLG MTIME XFL OS, then the
// extra field, name, comment and header CRC that FLG announces). The extra field's length and
// the zero-terminated texts are skipped as they stream past, so a hostile header costs no
// memory. The reader stands after the header when the status is kOk.
HRESULT ReadGzipHeader(InStreamReader& reader, GzipHeader* header, HeaderStatus* status);

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_GZIPHEADER_H_
