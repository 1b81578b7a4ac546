// The host side of the benchmark: an in-memory IInStream, a discarding ISequentialOutStream and
// an extraction callback, as small as a host's.
#ifndef BENCH_MODULE_BENCHOBJECTS_H_
#define BENCH_MODULE_BENCHOBJECTS_H_

#include <cstdint>
#include <vector>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

namespace modulebench {

// Serves `bytes` (not copied; they must outlive the stream). Thread safety: none.
class MemoryInStream : public ComObject<IInStream> {
 public:
  explicit MemoryInStream(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processed) override;
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 origin, UInt64* new_position) override;

 private:
  const std::vector<uint8_t>& bytes_;
  uint64_t position_ = 0;
};

// Counts what it is given and keeps nothing.
class DiscardingOutStream : public ComObject<ISequentialOutStream> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processed) override;
  uint64_t Total() const { return total_; }

 private:
  uint64_t total_ = 0;
};

// Hands out one DiscardingOutStream for every item and keeps the last operation result.
class CountingExtractCallback : public ComObject<IArchiveExtractCallback> {
 public:
  CountingExtractCallback();
  ~CountingExtractCallback() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** out_stream,
                                      Int32 ask_mode) override;
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 op_result) override;

  uint64_t Total() const { return out_->Total(); }
  int32_t LastResult() const { return last_result_; }

 private:
  DiscardingOutStream* out_;
  int32_t last_result_ = -1;
};

}  // namespace modulebench

#endif  // BENCH_MODULE_BENCHOBJECTS_H_
