// CollectingOutStream: Write that keeps, counts, shortens or fails on demand.
#include "support/CollectingOutStream.h"

#include <algorithm>

namespace testsupport {

// Stands in for an output stream: Write can cap each call, fail past a total, or count bytes
// without keeping them.
HRESULT CollectingOutStream::QueryInterface(REFIID iid, void** object) {
  if (iid == kIidUnknown || iid == kIidSequentialOutStream) {
    *object = static_cast<ISequentialOutStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CollectingOutStream::Write(const void* data, UInt32 size, UInt32* processed) {
  if (processed != nullptr)
    *processed = 0;
  ++write_calls_;
  uint32_t count = size;
  if (options_.max_write != 0)
    count = std::min(count, options_.max_write);
  // The whole call is refused, with nothing kept or counted: with fail_after 10 and 8 bytes taken,
  // a write of 3 fails because 11 > 10.
  if (total_ + count > options_.fail_after)
    return options_.fail_error;
  if (!options_.discard) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  }
  total_ += count;
  largest_write_ = std::max(largest_write_, count);
  if (processed != nullptr)
    *processed = count;
  return S_OK;
}

}  // namespace testsupport
