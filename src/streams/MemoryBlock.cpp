// The read, seek and growth rules of MemoryBlock.
#include "streams/MemoryBlock.h"

#include <algorithm>
#include <cstring>

#include "interfaces/SystemApi.h"
#include "streams/BlockHeap.h"

namespace {

// Growth factors of the output block: generous, so that a stream of equal writes reallocates
// only once every ten writes after the first fifty.
constexpr uint64_t kFirstReserveFactor = 50;
constexpr uint64_t kGrowthFactor = 10;

}  // namespace

bool MemoryBlock::ReadBytes(void* destination, uint32_t length, uint32_t* processed) {
  *processed = 0;
  if (position > size) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, size - position));
  if (n != 0)
    std::memcpy(destination, data + position, n);
  position += n;
  *processed = n;
  return true;
}

bool MemoryBlock::MovePosition(int64_t offset, uint32_t origin, uint64_t* new_position) {
  int64_t base = 0;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = static_cast<int64_t>(position);
      break;
    case 2:
      base = size;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  position = static_cast<uint64_t>(target);
  *new_position = position;
  return true;
}

bool MemoryBlock::AppendBytes(const void* source, uint32_t length, uint32_t offset,
                              uint32_t* processed) {
  *processed = 0;
  const uint64_t end = uint64_t{offset} + length;
  if (end > kMaxBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (data == nullptr || end > size) {
    const uint64_t wanted =
        data == nullptr ? kFirstReserveFactor * length : size + kGrowthFactor * length;
    // The cap keeps the capacity within 32 bits; it still holds every accepted byte, since end
    // is at most kMaxBytes.
    const uint64_t capacity = std::max(end, std::min(wanted, kMaxBytes));
    // A first write of 0 bytes still reserves a block (of at least one byte, so that the
    // allocator's answer is never an ambiguous null).
    const size_t bytes = std::max<uint64_t>(capacity, 1);
    void* grown = data == nullptr ? BlockHeapAllocate(bytes) : BlockHeapResize(data, bytes);
    if (grown == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    data = static_cast<uint8_t*>(grown);
    size = static_cast<uint32_t>(capacity);
  }
  if (length != 0)
    std::memcpy(data + offset, source, length);
  *processed = length;
  return true;
}
