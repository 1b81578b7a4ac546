// MemoryBlock: a run of bytes with a read position, under both memory streams.
#ifndef SRC_STREAMS_MEMORYBLOCK_H_
#define SRC_STREAMS_MEMORYBLOCK_H_

#include <cstdint>

// Input side: data points at the host's bytes (not owned), size is their number and position the
// offset of the next byte to read. Output side: data is a block of the block heap (BlockHeap.h;
// null until the first append), size its capacity in bytes; position is not used.
//
// The position is 64-bit so that a target of 2^32 or more, which the 64-bit seek interface can
// ask for, is kept whole: a later read there fails instead of reading from a shortened offset.
//
// Ownership: the record frees nothing; its owner decides what becomes of data.
// Thread safety: none.
struct MemoryBlock {
  // The largest capacity and the largest offset + length that AppendBytes accepts.
  static constexpr uint64_t kMaxBytes = 0xFFFFFFFFu;

  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint64_t position = 0;

  // Copies up to `length` bytes from position to `destination`, advancing position.
  // A position past size fails (nothing copied); at size it gives 0 bytes.
  // REQUIRES: destination has room for length bytes (may be null when length is 0).
  bool ReadBytes(void* destination, uint32_t length, uint32_t* processed);

  // Sets position to base + offset, base being 0 (origin 0), position (1) or size (2). A
  // negative target, an overflowing one, or another origin fails and leaves position as it was.
  bool MovePosition(int64_t offset, uint32_t origin, uint64_t* new_position);

  // Stores `length` bytes of `source` at `offset`, growing the block: the first append reserves
  // 50 times its length, one that does not fit adds 10 times its length, and the capacity is
  // capped at kMaxBytes. Fails when offset + length exceeds kMaxBytes or memory runs out; data
  // and size are then as they were and processed is 0.
  // REQUIRES: offset is at most the number of bytes stored so far (so data may be null only when
  // offset is 0).
  bool AppendBytes(const void* source, uint32_t length, uint32_t offset, uint32_t* processed);
};

#endif  // SRC_STREAMS_MEMORYBLOCK_H_
