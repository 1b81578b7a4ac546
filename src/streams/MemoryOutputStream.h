// MemoryOutputStream: the output stream of one archive item, collecting its bytes in a heap block.
#ifndef SRC_STREAMS_MEMORYOUTPUTSTREAM_H_
#define SRC_STREAMS_MEMORYOUTPUTSTREAM_H_

#include <cstdint>

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/MemoryBlock.h"

// An ISequentialOutStream that appends every Write to a block of the block heap (BlockHeap.h).
// Invariant: the block begins with exactly the Written() bytes accepted so far, in order, its
// capacity is never below Written(), and Written() never exceeds 0xFFFFFFFF.
//
// Ownership: reference-counted (count starts at 0; Release at 0 deletes). The stream owns its
// block and frees it when destroyed, unless TakeBlock has handed the block to a new owner, who
// releases it with BlockHeapRelease (a host: with the free() of that heap's C runtime). So the
// block of an item that the run does not hand to the host never outlives the stream.
// Thread safety: none; used on one thread.
class MemoryOutputStream final : public ComObject<ISequentialOutStream> {
 public:
  MemoryOutputStream() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processed_size) override;

  // The bytes accepted so far.
  uint64_t Written() const { return written_; }
  const MemoryBlock& Block() const { return block_; }

  // Gives up the block (null when nothing was ever written) to the caller, who frees it as above;
  // the stream is left with no block and nothing written.
  [[nodiscard]] void* TakeBlock();

 private:
  ~MemoryOutputStream() override;

  MemoryBlock block_;
  uint64_t written_ = 0;
};

#endif  // SRC_STREAMS_MEMORYOUTPUTSTREAM_H_
