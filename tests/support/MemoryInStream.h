// MemoryInStream: an IInStream over bytes in memory, for feeding handlers in tests, benchmarks
// and fuzz harnesses.
#ifndef TESTS_SUPPORT_MEMORYINSTREAM_H_
#define TESTS_SUPPORT_MEMORYINSTREAM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

namespace testsupport {

// Serves a copy of `bytes`, or bytes it only views (which must then outlive it, so that a
// benchmark's or a fuzz input's bytes are not copied). Each Read hands out at most `max_read` bytes
// (0: no cap), so that a handler's handling of short reads is exercised. Records how it was used:
// the furthest offset a Read was asked to reach (which may lie past the end: reading there is
// allowed and gives 0 bytes), the number of Read calls and the bytes they handed out. A Read
// failure can be forced from a given offset on. Thread safety: none. Ownership: reference-counted
// (ComObject); make it with new.
class MemoryInStream : public ComObject<IInStream> {
 public:
  explicit MemoryInStream(std::vector<uint8_t> bytes, uint32_t max_read = 0)
      : owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size()), max_read_(max_read) {}
  // REQUIRES: `data` stays valid while the stream is used.
  MemoryInStream(const uint8_t* data, size_t size, uint32_t max_read = 0)
      : data_(data), size_(size), max_read_(max_read) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processed) override;
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 origin, UInt64* new_position) override;

  // Called by the destructor, to see what else is still there when the stream goes.
  void OnDestroy(std::function<void()> hook) { on_destroy_ = std::move(hook); }

  // Reads that start at or after `offset` fail with `error`.
  void FailReadsFrom(uint64_t offset, HRESULT error) {
    fail_from_ = offset;
    fail_error_ = error;
  }
  uint64_t FurthestRequestedEnd() const { return furthest_requested_end_; }
  uint64_t ReadCalls() const { return read_calls_; }
  uint64_t BytesRead() const { return bytes_read_; }
  uint64_t Position() const { return position_; }

 private:
  ~MemoryInStream() override {
    if (on_destroy_)
      on_destroy_();
  }

  std::vector<uint8_t> owned_;
  const uint8_t* data_;
  size_t size_;
  uint32_t max_read_;
  uint64_t position_ = 0;
  uint64_t furthest_requested_end_ = 0;
  uint64_t read_calls_ = 0;
  uint64_t bytes_read_ = 0;
  uint64_t fail_from_ = UINT64_MAX;
  HRESULT fail_error_ = S_OK;
  std::function<void()> on_destroy_;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_MEMORYINSTREAM_H_
