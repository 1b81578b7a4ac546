// MemoryOutputStream: appends the handler's writes to a growing heap block.
#include "streams/MemoryOutputStream.h"

#include <utility>

#include "common/HResult.h"
#include "streams/BlockHeap.h"

MemoryOutputStream::~MemoryOutputStream() {
  BlockHeapRelease(block_.data);
}

HRESULT MemoryOutputStream::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  // The handler receives this stream already as its ISequentialOutStream, so only IUnknown is
  // answered.
  if (iid == kIidUnknown) {
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT MemoryOutputStream::Write(const void* data, UInt32 size, UInt32* processed_size) {
  UInt32 processed = 0;
  const bool ok = block_.AppendBytes(data, size, static_cast<uint32_t>(written_), &processed);
  if (processed_size != nullptr)
    *processed_size = processed;
  if (!ok)
    return HResultFromLastError();
  written_ += size;
  return S_OK;
}

void* MemoryOutputStream::TakeBlock() {
  written_ = 0;
  block_.size = 0;
  return std::exchange(block_.data, nullptr);
}
