// CollectingOutStream: an ISequentialOutStream that keeps (or only counts) what it is given.
#ifndef TESTS_SUPPORT_COLLECTINGOUTSTREAM_H_
#define TESTS_SUPPORT_COLLECTINGOUTSTREAM_H_

#include <cstdint>
#include <vector>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

namespace testsupport {

// Options of a CollectingOutStream.
struct OutStreamOptions {
  bool discard = false;              // count the bytes only (for benchmarks and big items)
  uint32_t max_write = 0;            // take at most this many bytes per Write (0: all)
  uint64_t fail_after = UINT64_MAX;  // a Write that would pass this many bytes fails
  HRESULT fail_error = E_FAIL;
};

// Thread safety: none. Ownership: reference-counted (ComObject); make it with new.
class CollectingOutStream : public ComObject<ISequentialOutStream> {
 public:
  explicit CollectingOutStream(OutStreamOptions options = {}) : options_(options) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processed) override;

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  uint64_t Total() const { return total_; }
  uint64_t WriteCalls() const { return write_calls_; }
  // The most bytes taken by one Write.
  uint32_t LargestWrite() const { return largest_write_; }

 private:
  OutStreamOptions options_;
  std::vector<uint8_t> bytes_;
  uint64_t total_ = 0;
  uint64_t write_calls_ = 0;
  uint32_t largest_write_ = 0;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_COLLECTINGOUTSTREAM_H_
