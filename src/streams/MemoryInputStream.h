// MemoryInputStream: the archive input stream over the host's bytes, read in place.
#ifndef SRC_STREAMS_MEMORYINPUTSTREAM_H_
#define SRC_STREAMS_MEMORYINPUTSTREAM_H_

#include <cstdint>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/MemoryBlock.h"

// An IInStream over bytes that the host owns. Read copies straight from the host's buffer into
// the caller's; the bytes are never copied as a whole and never freed.
//
// Ownership: reference-counted (count starts at 0; Release at 0 deletes). The host's bytes must
// stay valid and unchanged until the last reference is gone.
// Thread safety: none; used on one thread.
class MemoryInputStream final : public ComObject<IInStream> {
 public:
  // REQUIRES: data points at `size` readable bytes, or size is 0.
  void SetBytes(const void* data, uint32_t size);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processed_size) override;
  HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seek_origin, UInt64* new_position) override;

  const MemoryBlock& Block() const { return block_; }

 private:
  MemoryBlock block_;
};

#endif  // SRC_STREAMS_MEMORYINPUTSTREAM_H_
