// The recycler's size classes.
#include "zip/BufferRecycler.h"

#include <bit>

namespace orvmodule::zip {

RecycledBuffer& RecycledBuffer::operator=(RecycledBuffer&& other) noexcept {
  if (this != &other) {
    // Takes the current buffer, so that leaving this block returns it to its own recycler once the
    // new one is in place.
    RecycledBuffer old(std::move(*this));
    recycler_ = other.recycler_;
    bytes_ = std::move(other.bytes_);
    capacity_ = other.capacity_;
    other.recycler_ = nullptr;
  }
  return *this;
}

RecycledBuffer::~RecycledBuffer() {
  // The defaulted move constructor leaves `recycler_` set in its source, so only the empty
  // `bytes_` stops a moved-from buffer from being handed back.
  if (recycler_ != nullptr && bytes_)
    recycler_->Keep(std::move(bytes_), capacity_);
}

RecycledBuffer BufferRecycler::Get(size_t size) {
  RecycledBuffer buffer;
  if (size < kMinBytes) {
    buffer.bytes_ = AllocateEngineBuffer(size);
    return buffer;
  }
  // For example, 100000 bytes become 131072, which is 2^17, so class 17.
  const size_t capacity = std::bit_ceil(size);
  const auto size_class = static_cast<size_t>(std::countr_zero(capacity));
  buffer.recycler_ = this;
  buffer.capacity_ = capacity;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_[size_class].empty()) {
      buffer.bytes_ = std::move(kept_[size_class].back());
      kept_[size_class].pop_back();
      kept_bytes_ -= capacity;
      return buffer;
    }
  }
  // Allocated outside the lock, so other threads need not wait for it.
  buffer.bytes_ = AllocateEngineBuffer(capacity);
  return buffer;
}

void BufferRecycler::Keep(EngineBuffer bytes, size_t capacity) {
  const auto size_class = static_cast<size_t>(std::countr_zero(capacity));
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept_bytes_ + capacity > max_kept_)
    return;  // freed here
  // Runs inside a destructor, so an exception must not escape.
  try {
    kept_[size_class].push_back(std::move(bytes));
    // Counted only after the push succeeds, so a failure leaves the total right.
    kept_bytes_ += capacity;
  } catch (const std::bad_alloc&) {
    // Not kept: freed with `bytes` if it was not moved.
  }
}

}  // namespace orvmodule::zip
