// A deflate decoder that starts at any bit offset without knowing the 32 KiB window before it:
// bytes copied from that window come out as markers (the window position), resolved later.
#ifndef MODULE_PARALLEL_MARKERINFLATE_H_
#define MODULE_PARALLEL_MARKERINFLATE_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "system/EngineResources.h"

namespace orvmodule {

constexpr size_t kDeflateWindowSize = 32768;
// Bytes after the input that the decoder may read past its end before it checks (a
// dynamic header reads up to 14 + 57 bits, a match 48, and a read takes 8 bytes at once).
constexpr size_t kInputPadding = 64;

// Output symbols below 256 are bytes; kMarkerBase + w stands for byte w of the unknown window
// (the 32 KiB before the start, w = 0 the oldest).
constexpr uint16_t kMarkerBase = 32768;

// A growable array that leaves new elements uninitialized (the decoder writes each before it
// reads it) and keeps its allocation across Clear, so a trial decoding costs no fill.
template <typename T>
class RawBuffer {
 public:
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Keeps the first min(size(), new_size) elements.
  void resize(size_t new_size) {
    if (new_size > capacity_)
      reserve(std::max(new_size, capacity_ * 2));
    size_ = new_size;
  }
  // Makes room for `capacity` elements, keeping the present ones. Room never touched costs no
  // memory, only address space; growing later would copy and free the old block, which is dear
  // in a process whose other threads must then drop its pages from their TLBs.
  void reserve(size_t capacity) {
    if (capacity <= capacity_)
      return;
    std::unique_ptr<T[], LargeBlockFree> grown(
        reinterpret_cast<T*>(AllocateEngineBuffer(capacity * sizeof(T)).release()));
    if (size_ > 0)
      std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<T[], LargeBlockFree> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// What one decoding run produced: first symbols that may hold markers, then, once the last
// 32 KiB of output hold no marker (so nothing later can), plain bytes.
struct MarkedOutput {
  RawBuffer<uint16_t> symbols;
  // bytes[0, history) repeats the symbols' last bytes as the copy source; the output follows.
  RawBuffer<uint8_t> bytes;
  size_t history = 0;
  // The lowest window position a marker names (kDeflateWindowSize when none does).
  size_t lowest_marker = kDeflateWindowSize;

  size_t OutputSize() const { return symbols.size() + bytes.size() - history; }
  void Clear();
};

enum class ChunkEnd {
  kBoundary,   // a block starts at or after the stop offset: the run ends there
  kFinal,      // the final block ended
  kDataError,  // the data is not deflate from this start
  kInputEnd,   // the input ended inside a block
  kOutputCap,  // more output than the caller's cap: stopped at a block start, `*end_bit`
  kTooLong,    // more output than the caller's limit inside one block: stopped there
  kCancelled,
};

struct ChunkRequest {
  // `data` holds `size` bytes and at least kInputPadding readable bytes after them (more input,
  // or zeros where the input ends), which the decoder may read before it checks its position.
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint64_t start_bit = 0;
  // The run stops at the first block start at or after this bit offset.
  uint64_t stop_bit = 0;
  // At the stream's start no window exists: a reference before the output is an error.
  bool at_stream_start = false;
  // The input ends with `data`: nothing follows it.
  bool input_ends_here = false;
  size_t output_cap = 0;
  // Output past which a run stops even inside a block (kTooLong), so that one long block cannot
  // take memory without bound.
  size_t output_limit = SIZE_MAX;
  const std::atomic<bool>* cancel = nullptr;
  // How far into its range a search looks for fixed-Huffman blocks: they have no header to
  // check, so a quarter of all places look like one and each costs a dry run. They are rare in
  // large streams, so by default only the first KiB.
  uint64_t fixed_search_bits = 1024 * 8;
};

// Decodes blocks from `request.start_bit`; `*end_bit` is where decoding stopped (for kBoundary
// and kFinal: the next block's start, or the bit after the final block).
ChunkEnd InflateMarked(const ChunkRequest& request, MarkedOutput* out, uint64_t* end_bit);

// Finds the first bit offset in [search_begin, search_end) from which deflate blocks decode up
// to the stop offset (or to the final block, or to the input's end), and leaves that decoding
// in `out`. `*start_bit` is set to the offset found; false when none is found.
bool FindAndInflate(const ChunkRequest& request, uint64_t search_begin, uint64_t search_end,
                    MarkedOutput* out, uint64_t* start_bit, uint64_t* end_bit, ChunkEnd* end);

}  // namespace orvmodule

#endif  // MODULE_PARALLEL_MARKERINFLATE_H_
