// Large buffers kept for reuse: a fresh allocation of a few MiB costs a page fault for every
// 4 KiB of it each time, more than decoding small entries into it.
#ifndef MODULE_ZIP_BUFFERRECYCLER_H_
#define MODULE_ZIP_BUFFERRECYCLER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "system/EngineResources.h"

namespace orvmodule::zip {

class BufferRecycler;

// A buffer of at least the size asked for, handed back to its recycler when destroyed.
class RecycledBuffer {
 public:
  RecycledBuffer() = default;
  RecycledBuffer(RecycledBuffer&& other) noexcept = default;
  RecycledBuffer& operator=(RecycledBuffer&& other) noexcept;
  ~RecycledBuffer();

  uint8_t* data() const { return bytes_.get(); }
  explicit operator bool() const { return bytes_ != nullptr; }

 private:
  friend class BufferRecycler;
  BufferRecycler* recycler_ = nullptr;
  EngineBuffer bytes_;
  size_t capacity_ = 0;
};

// Sizes from kMinBytes up are rounded up to a power of two and kept after use, at most
// `max_kept` bytes of them; smaller ones are plain allocations. Must outlive its buffers.
// Thread safety: any thread.
class BufferRecycler {
 public:
  static constexpr size_t kMinBytes = 64 << 10;

  explicit BufferRecycler(size_t max_kept) : max_kept_(max_kept) {}
  BufferRecycler(const BufferRecycler&) = delete;
  BufferRecycler& operator=(const BufferRecycler&) = delete;

  // Throws std::bad_alloc when memory is short (a kept buffer is reused before that is asked).
  RecycledBuffer Get(size_t size);

 private:
  friend class RecycledBuffer;
  void Keep(EngineBuffer bytes, size_t capacity);

  const size_t max_kept_;
  std::mutex mutex_;
  std::array<std::vector<EngineBuffer>, 64> kept_;  // by log2 of the capacity
  size_t kept_bytes_ = 0;
};

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_BUFFERRECYCLER_H_
