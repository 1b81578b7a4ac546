// MemoryInStream: Read and Seek over an in-memory copy, with capped reads.
#include "support/MemoryInStream.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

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
  if (processed != nullptr)
    *processed = 0;
  ++read_calls_;
  // Noted before the failure check and the cap, so failed and short reads count in full: at
  // position 90 of 100 bytes, a request for 20 records 110 though at most 10 are copied.
  furthest_requested_end_ = std::max(furthest_requested_end_, position_ + size);
  // Only the start is tested: a read that begins below fail_from_ and runs across it still
  // succeeds.
  if (position_ >= fail_from_)
    return fail_error_;
  // Seek may leave position_ past the end, where the unsigned subtraction would wrap to a huge
  // count.
  uint64_t available = position_ < size_ ? size_ - position_ : 0;
  uint64_t count = std::min<uint64_t>(size, available);
  if (max_read_ != 0)
    count = std::min<uint64_t>(count, max_read_);
  if (count > 0)
    std::memcpy(data, data_ + position_, count);
  position_ += count;
  bytes_read_ += count;
  if (processed != nullptr)
    *processed = static_cast<UInt32>(count);
  return S_OK;
}

HRESULT MemoryInStream::Seek(Int64 offset, UInt32 origin, UInt64* new_position) {
  int64_t base = 0;
  switch (origin) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = static_cast<int64_t>(position_);
      break;
    case FILE_END:
      base = static_cast<int64_t>(size_);
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  // Past INT64_MAX there is no position to report.
  if (offset > 0 && offset > INT64_MAX - base)
    return E_INVALIDARG;
  // A negative offset cannot overflow here because base is not negative: with 100 bytes, FILE_END
  // and -30 give 70, while -101 gives -1 and is refused with position_ unchanged.
  const int64_t target = base + offset;
  if (target < 0)
    return static_cast<HRESULT>(0x80070000u | ERROR_NEGATIVE_SEEK);
  position_ = static_cast<uint64_t>(target);
  if (new_position != nullptr)
    *new_position = position_;
  return S_OK;
}

}  // namespace testsupport
