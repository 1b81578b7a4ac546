// The benchmark's host objects.
#include "module/BenchObjects.h"

#include <algorithm>
#include <cstring>

namespace modulebench {

// Implements the COM objects a host passes to the archive module: a seekable input over a byte
// vector, an output that only adds up sizes, and a callback that connects that output to an
// extraction. The module reads and seeks in the input, asks the callback for a stream per item and
// writes to it. The callback gives out the same output object each time, so its total covers all
// items together.
HRESULT MemoryInStream::QueryInterface(REFIID iid, void** object) {
  if (iid == kIidUnknown || iid == kIidSequentialInStream || iid == kIidInStream) {
    *object = static_cast<IInStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT MemoryInStream::Read(void* data, UInt32 size, UInt32* processed) {
  // A seek may leave the position past the end; the test keeps the subtraction from wrapping. The
  // end of the data shows as S_OK with a count of 0.
  const uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(size, available));
  if (count > 0)
    std::memcpy(data, bytes_.data() + position_, count);
  position_ += count;
  if (processed != nullptr)
    *processed = count;
  return S_OK;
}

HRESULT MemoryInStream::Seek(Int64 offset, UInt32 origin, UInt64* new_position) {
  const int64_t base = origin == FILE_BEGIN     ? 0
                       : origin == FILE_CURRENT ? static_cast<int64_t>(position_)
                                                : static_cast<int64_t>(bytes_.size());
  if (origin > FILE_END)
    return STG_E_INVALIDFUNCTION;
  // With 100 bytes, FILE_END and -10 give 90, while -101 is refused and leaves the position
  // unchanged.
  if (base + offset < 0)
    return E_INVALIDARG;
  position_ = static_cast<uint64_t>(base + offset);
  if (new_position != nullptr)
    *new_position = position_;
  return S_OK;
}

HRESULT DiscardingOutStream::QueryInterface(REFIID iid, void** object) {
  if (iid == kIidUnknown || iid == kIidSequentialOutStream) {
    *object = static_cast<ISequentialOutStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT DiscardingOutStream::Write(const void* /*data*/, UInt32 size, UInt32* processed) {
  total_ += size;
  // Reporting the full size as taken means the caller sees no short write.
  if (processed != nullptr)
    *processed = size;
  return S_OK;
}

CountingExtractCallback::CountingExtractCallback() : out_(new DiscardingOutStream) {
  // The callback's own reference, released in the destructor, keeps `out_` valid for Total() after
  // the module drops its references.
  out_->AddRef();
}

CountingExtractCallback::~CountingExtractCallback() {
  out_->Release();
}

HRESULT CountingExtractCallback::QueryInterface(REFIID iid, void** object) {
  if (iid == kIidUnknown || iid == kIidProgress || iid == kIidArchiveExtractCallback) {
    *object = static_cast<IArchiveExtractCallback*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CountingExtractCallback::GetStream(UInt32 /*index*/, ISequentialOutStream** out_stream,
                                           Int32 ask_mode) {
  *out_stream = nullptr;
  if (ask_mode != kAskExtract)
    return S_OK;
  // This reference belongs to the caller, who must release it.
  out_->AddRef();
  *out_stream = out_;
  return S_OK;
}

HRESULT CountingExtractCallback::SetOperationResult(Int32 op_result) {
  last_result_ = op_result;
  return S_OK;
}

}  // namespace modulebench
