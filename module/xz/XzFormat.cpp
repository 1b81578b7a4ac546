// xz stream header recognition through liblzma's own parser.
#include "xz/XzFormat.h"

#include <lzma.h>

namespace orvmodule::xz {

bool IsStreamHeader(const uint8_t* header) {
  lzma_stream_flags flags;
  // LZMA_OK only for the magic, known flags and a matching CRC32.
  return lzma_stream_header_decode(&flags, header) == LZMA_OK;
}

}  // namespace orvmodule::xz
