// MemoryInputStream: reads and seeks over the host's bytes.
#include "streams/MemoryInputStream.h"

#include "common/HResult.h"

void MemoryInputStream::SetBytes(const void* data, uint32_t size) {
  // The block's pointer is non-const because the output side writes through it; the input side
  // only ever reads.
  block_.data = static_cast<uint8_t*>(const_cast<void*>(data));
  block_.size = size;
  block_.position = 0;
}

HRESULT MemoryInputStream::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (iid == kIidUnknown || iid == kIidInStream) {
    *object = static_cast<IInStream*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT MemoryInputStream::Read(void* data, UInt32 size, UInt32* processed_size) {
  UInt32 processed = 0;
  const bool ok = block_.ReadBytes(data, size, &processed);
  if (processed_size != nullptr)
    *processed_size = processed;
  return ok ? S_OK : HResultFromLastError();
}

HRESULT MemoryInputStream::Seek(Int64 offset, UInt32 seek_origin, UInt64* new_position) {
  if (seek_origin > 2)
    return STG_E_INVALIDFUNCTION;
  UInt64 position = 0;
  if (!block_.MovePosition(offset, seek_origin, &position))
    return HResultFromLastError();
  if (new_position != nullptr)
    *new_position = position;
  return S_OK;
}
