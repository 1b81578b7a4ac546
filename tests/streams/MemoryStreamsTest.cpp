// MemoryBlock and the two memory streams: read, seek and write tables, the growth rule, limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ComPtr.h"
#include "streams/BlockHeap.h"
#include "streams/MemoryBlock.h"
#include "streams/MemoryInputStream.h"
#include "streams/MemoryOutputStream.h"
#include "support/TestSupport.h"

namespace {

// Checks MemoryBlock on its own first, then the input and output streams that expose a block
// through Read, Seek and Write. Positions are 64-bit while lengths and capacities are 32-bit, so
// many cases sit around 4 GiB, where a shortened value would look valid. MemoryBlock does not free
// its data: a test that grows a block releases it with BlockHeapRelease, while MemoryOutputStream
// frees its own block unless TakeBlock has handed it over.
constexpr uint64_t k4GiB = uint64_t{1} << 32;

std::vector<uint8_t> Bytes100() {
  return testsupport::MakeTestData(100, /*seed=*/7, false);
}

TEST(MemoryBlockTest, ReadBytesTable) {
  const std::vector<uint8_t> bytes = Bytes100();
  struct Case {
    uint64_t position;
    uint32_t length;
    bool ok;
    uint32_t processed;
  };
  // A position equal to the size is the end and reads 0 bytes successfully; one past it fails,
  // even for a length of 0. From 90, a request for 4096 gives 100 - 90 = 10. k4GiB + 10 cut to 32
  // bits would be 10 and would wrongly find data.
  const Case cases[] = {
      {0, 0, true, 0},
      {0, 10, true, 10},
      {0, 100, true, 100},
      {0, 4096, true, 100},
      {90, 4096, true, 10},
      {99, 1, true, 1},
      {100, 1, true, 0},
      {100, 0, true, 0},
      {101, 1, false, 0},
      {101, 0, false, 0},
      {k4GiB, 1, false, 0},
      {k4GiB + 10, 10, false, 0},
      {0, 0xFFFFFFFF, true, 100},
  };
  for (const Case& c : cases) {
    MemoryBlock block;
    // The block only borrows the vector's bytes, so it must not go to BlockHeapRelease. The
    // const_cast is needed because the data pointer is not const.
    block.data = const_cast<uint8_t*>(bytes.data());
    block.size = 100;
    block.position = c.position;
    std::vector<uint8_t> destination(4096, 0xEE);
    uint32_t processed = 12345;
    EXPECT_EQ(block.ReadBytes(destination.data(), c.length, &processed), c.ok) << c.position;
    EXPECT_EQ(processed, c.processed) << c.position;
    EXPECT_EQ(block.position, c.ok ? c.position + c.processed : c.position) << c.position;
    if (c.processed != 0) {
      EXPECT_EQ(std::memcmp(destination.data(), bytes.data() + c.position, c.processed), 0);
    }
    // The first byte after the copied ones must still hold the fill value. At most 100 bytes are
    // ever copied, so even the row with length 0xFFFFFFFF stays inside the 4096-byte buffer.
    EXPECT_EQ(destination[c.processed], 0xEE) << "copied past the end";
  }
}

TEST(MemoryBlockTest, MovePositionTable) {
  struct Case {
    uint64_t position;
    int64_t offset;
    uint32_t origin;
    bool ok;
    uint64_t new_position;
  };
  // Origins 0, 1 and 2 count from the start, the current position and the size of 100. Targets
  // past the end are allowed (100 + 10 = 110), but not those below 0 (50 - 51 = -1) or beyond
  // INT64_MAX.
  const Case cases[] = {
      {50, 0, 0, true, 0},
      {50, 10, 0, true, 10},
      {50, -1, 0, false, 0},
      {50, 10, 1, true, 60},
      {50, -50, 1, true, 0},
      {50, -51, 1, false, 0},
      {50, 10, 2, true, 110},
      {50, -100, 2, true, 0},
      {50, -101, 2, false, 0},
      {50, INT64_MIN, 2, false, 0},
      {50, INT64_MAX, 0, true, INT64_MAX},
      {INT64_MAX, 1, 1, false, 0},  // overflows: refused, not wrapped
      {50, static_cast<int64_t>(k4GiB), 0, true, k4GiB},
      {50, static_cast<int64_t>(k4GiB) - 100, 2, true, k4GiB},
      {50, 0, 3, false, 0},
  };
  for (const Case& c : cases) {
    MemoryBlock block;
    // The data pointer stays unset, as moving needs only the size and the position.
    block.size = 100;
    block.position = c.position;
    uint64_t reported = 777;
    EXPECT_EQ(block.MovePosition(c.offset, c.origin, &reported), c.ok) << c.offset;
    EXPECT_EQ(block.position, c.ok ? c.new_position : c.position) << c.offset;
    // A refused move must not write the reported position either, so 777 stays.
    EXPECT_EQ(reported, c.ok ? c.new_position : 777) << c.offset;
  }
}

TEST(MemoryBlockTest, GrowthRule) {
  // A first append of 1,000 bytes reserves 50,000; forty-nine more fit; the next adds 10,000.
  const std::vector<uint8_t> chunk = testsupport::MakeTestData(1000, 3);
  MemoryBlock block;
  uint32_t processed = 0;
  ASSERT_TRUE(block.AppendBytes(chunk.data(), 1000, 0, &processed));
  EXPECT_EQ(processed, 1000u);
  EXPECT_EQ(block.size, 50000u);
  uint8_t* const first_data = block.data;
  // The last round writes at 49000 and ends at exactly 50000, so a full block must not grow yet.
  // The unchanged pointer shows that nothing was reallocated.
  for (uint32_t i = 1; i < 50; ++i) {
    ASSERT_TRUE(block.AppendBytes(chunk.data(), 1000, i * 1000, &processed));
    ASSERT_EQ(block.size, 50000u);
    ASSERT_EQ(block.data, first_data);
  }
  // This append would end at 51000, past the capacity, and so triggers the growth.
  ASSERT_TRUE(block.AppendBytes(chunk.data(), 1000, 50000, &processed));
  EXPECT_EQ(block.size, 60000u);
  // All 51 chunks are compared, because growing may move the block and has to carry the old bytes
  // along. For that reason block.data is read again and first_data is no longer used.
  for (uint32_t i = 0; i <= 50; ++i) {
    ASSERT_EQ(std::memcmp(block.data + i * 1000, chunk.data(), 1000), 0) << i;
  }
  BlockHeapRelease(block.data);
}

TEST(MemoryBlockTest, FirstAppendOfZeroBytesReservesAnEmptyBlock) {
  MemoryBlock block;
  uint32_t processed = 99;
  ASSERT_TRUE(block.AppendBytes(nullptr, 0, 0, &processed));
  EXPECT_EQ(processed, 0u);
  // The reserved size is 50 * 0 = 0, but the pointer is set, and that marks the first append as
  // done.
  EXPECT_NE(block.data, nullptr);
  EXPECT_EQ(block.size, 0u);
  ASSERT_TRUE(block.AppendBytes("0123456789", 10, 0, &processed));
  // The block already exists, so the growth rule applies: 0 + 10 * 10 = 100, not the 50 * 10 = 500
  // of a first append.
  EXPECT_EQ(block.size, 100u);
  EXPECT_EQ(std::memcmp(block.data, "0123456789", 10), 0);
  BlockHeapRelease(block.data);
}

TEST(MemoryBlockTest, AppendPastFourGibibytesFailsAndKeepsTheBlock) {
  MemoryBlock block;
  uint32_t processed = 0;
  ASSERT_TRUE(block.AppendBytes("abcd", 4, 0, &processed));
  uint8_t* const data = block.data;
  const uint32_t capacity = block.size;
  struct Case {
    uint32_t offset;
    uint32_t length;
  };
  // Refused before anything is touched: offset + length passes 0xFFFFFFFF.
  for (const Case& c : {Case{0xFFFFFFFF, 1}, Case{0xFFFFFFF8, 10}, Case{1, 0xFFFFFFFF}}) {
    processed = 5;
    // In 32 bits 0xFFFFFFF8 + 10 would wrap to 2 and seem to fit the block. The source has only
    // ten characters, so the length 0xFFFFFFFF also has to be refused before any copying.
    EXPECT_FALSE(block.AppendBytes("0123456789", c.length, c.offset, &processed)) << c.offset;
    EXPECT_EQ(processed, 0u);
    EXPECT_EQ(block.data, data);
    EXPECT_EQ(block.size, capacity);
  }
  EXPECT_EQ(std::memcmp(block.data, "abcd", 4), 0);
  BlockHeapRelease(block.data);
}

TEST(MemoryBlockTest, CapacityIsCappedAtFourGibibytesLessOne) {
  // 50 times a first write of 85,899,346 bytes would pass 0xFFFFFFFF; the cap still holds it.
  const uint32_t length = 85899346;
  // 50 * 85899346 = 4294967300, five more than 0xFFFFFFFF; a length one byte smaller would still
  // fit with 4294967250.
  std::vector<uint8_t> big(length, 0x5A);
  MemoryBlock block;
  uint32_t processed = 0;
  ASSERT_TRUE(block.AppendBytes(big.data(), length, 0, &processed));
  EXPECT_EQ(processed, length);
  EXPECT_EQ(block.size, 0xFFFFFFFFu);
  // Only the first `length` bytes were written. The rest of the capacity is reserved space, so
  // nothing past this index is checked.
  EXPECT_EQ(block.data[length - 1], 0x5A);
  BlockHeapRelease(block.data);
}

TEST(MemoryInputStreamTest, ReadsAndSeeksThroughItsInterface) {
  const std::vector<uint8_t> bytes = Bytes100();
  ComPtr<MemoryInputStream> stream(new MemoryInputStream());
  stream->SetBytes(bytes.data(), 100);
  IInStream* in = stream.Get();

  std::vector<uint8_t> buffer(4096);
  UInt32 processed = 0;
  ASSERT_EQ(in->Read(buffer.data(), 30, &processed), S_OK);
  EXPECT_EQ(processed, 30u);
  EXPECT_EQ(std::memcmp(buffer.data(), bytes.data(), 30), 0);
  // Read of 4,096 with 70 left copies 70; at the end it gives 0.
  ASSERT_EQ(in->Read(buffer.data(), 4096, &processed), S_OK);
  EXPECT_EQ(processed, 70u);
  EXPECT_EQ(std::memcmp(buffer.data(), bytes.data() + 30, 70), 0);
  ASSERT_EQ(in->Read(buffer.data(), 4096, &processed), S_OK);
  EXPECT_EQ(processed, 0u);
  EXPECT_EQ(in->Read(buffer.data(), 10, nullptr), S_OK);

  UInt64 position = 0;
  // Seeking past the end succeeds, but the next read fails. The file stream differs here: it
  // answers such a read with S_OK and 0 bytes.
  ASSERT_EQ(in->Seek(10, 2, &position), S_OK);
  EXPECT_EQ(position, 110u);
  processed = 9;
  EXPECT_TRUE(FAILED(in->Read(buffer.data(), 10, &processed)));
  EXPECT_EQ(processed, 0u);
  EXPECT_TRUE(FAILED(in->Read(buffer.data(), 10, nullptr)));

  // A failed seek leaves the position and writes no new position.
  position = 777;
  EXPECT_TRUE(FAILED(in->Seek(-1, 0, &position)));
  EXPECT_EQ(position, 777u);
  EXPECT_EQ(stream->Block().position, 110u);
  // A bad origin has its own error code; for a bad target the test asks only for some failure.
  EXPECT_EQ(in->Seek(0, 3, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(in->Seek(0, 0xFFFFFFFF, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(position, 777u);
  EXPECT_EQ(stream->Block().position, 110u);

  // 110 - 20 = 90, so the five bytes read next are those from 90 to 94.
  ASSERT_EQ(in->Seek(-20, 1, nullptr), S_OK);
  ASSERT_EQ(in->Read(buffer.data(), 5, &processed), S_OK);
  EXPECT_EQ(processed, 5u);
  EXPECT_EQ(std::memcmp(buffer.data(), bytes.data() + 90, 5), 0);
}

TEST(MemoryInputStreamTest, ASeekPastFourGibibytesNeverReadsFromAShortenedPosition) {
  const std::vector<uint8_t> bytes = Bytes100();
  ComPtr<MemoryInputStream> stream(new MemoryInputStream());
  stream->SetBytes(bytes.data(), 100);
  // Cut to 32 bits these targets become 0, 5 and 100. The first two would read real data and the
  // third would pass as the end of the data, so each Read has to fail instead. Each round begins
  // with a seek from the start and does not depend on the one before.
  for (UInt64 target : {k4GiB, k4GiB + 5, k4GiB + 100}) {
    UInt64 position = 0;
    ASSERT_EQ(stream->Seek(static_cast<Int64>(target), 0, &position), S_OK);
    EXPECT_EQ(position, target);
    uint8_t buffer[16];
    UInt32 processed = 9;
    EXPECT_TRUE(FAILED(stream->Read(buffer, sizeof(buffer), &processed))) << target;
    EXPECT_EQ(processed, 0u);
    // Going back relative to there lands where the whole target says.
    ASSERT_EQ(stream->Seek(-static_cast<Int64>(k4GiB), 1, &position), S_OK);
    EXPECT_EQ(position, target - k4GiB);
  }
}

TEST(MemoryStreamsTest, QueryInterfaceTables) {
  struct Case {
    GUID iid;
    bool input_answers;
    bool output_answers;
  };
  // The output stream refuses kIidSequentialOutStream, although it is used through
  // ISequentialOutStream, and answers kIidUnknown only.
  const Case cases[] = {
      {kIidUnknown, true, true},
      {kIidInStream, true, false},
      {kIidSequentialInStream, false, false},
      {kIidSequentialOutStream, false, false},
      {kIidOutStream, false, false},
      {kIidInArchive, false, false},
  };
  ComPtr<MemoryInputStream> input(new MemoryInputStream());
  ComPtr<MemoryOutputStream> output(new MemoryOutputStream());
  int index = 0;
  for (const Case& c : cases) {
    for (bool is_input : {true, false}) {
      IUnknown* object =
          is_input ? static_cast<IUnknown*>(input.Get()) : static_cast<IUnknown*>(output.Get());
      const bool answers = is_input ? c.input_answers : c.output_answers;
      void* result = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(object->QueryInterface(c.iid, &result), answers ? S_OK : E_NOINTERFACE)
          << index << (is_input ? " input" : " output");
      EXPECT_EQ(result, answers ? static_cast<void*>(object) : nullptr) << index;
      // One reference belongs to the ComPtr; a successful answer adds the second.
      const ULONG expected_count = answers ? 2 : 1;
      EXPECT_EQ(is_input ? input->RefCount() : output->RefCount(), expected_count) << index;
      // Gives the added reference back, so that the next row starts from 1 again.
      if (answers)
        object->Release();
    }
    ++index;
  }
}

TEST(MemoryOutputStreamTest, CollectsWritesAndHandsTheBlockOver) {
  ComPtr<MemoryOutputStream> stream(new MemoryOutputStream());
  ISequentialOutStream* out = stream.Get();
  EXPECT_EQ(stream->Written(), 0u);
  EXPECT_EQ(stream->Block().data, nullptr);

  const std::vector<uint8_t> data = testsupport::MakeTestData(300000, 11);
  size_t offset = 0;
  // The pieces add up to 300000, the size of the data. They include an empty write and sizes that
  // force the block to grow between writes.
  for (UInt32 piece : {1u, 0u, 999u, 65536u, 7u, 233457u}) {
    UInt32 processed = 0;
    ASSERT_EQ(out->Write(data.data() + offset, piece, &processed), S_OK);
    EXPECT_EQ(processed, piece);
    offset += piece;
    ASSERT_EQ(stream->Written(), offset);
    // Written counts the bytes stored, while Block().size is the reserved capacity and may be
    // larger.
    ASSERT_GE(stream->Block().size, stream->Written());
  }
  ASSERT_EQ(offset, data.size());
  EXPECT_EQ(out->Write(data.data(), 0, nullptr), S_OK);
  EXPECT_EQ(std::memcmp(stream->Block().data, data.data(), data.size()), 0);

  // From here the test owns the memory. The stream goes back to its empty state, so its destructor
  // has nothing to free.
  void* block = stream->TakeBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(stream->Block().data, nullptr);
  EXPECT_EQ(stream->Written(), 0u);
  stream.Reset();  // does not free the block that was handed over
  EXPECT_EQ(std::memcmp(block, data.data(), data.size()), 0);
  BlockHeapRelease(block);
}

TEST(MemoryOutputStreamTest, DestroyingTheStreamFreesABlockNotHandedOver) {
  // Under the sanitizer build, a leaked block fails this test.
  auto* stream = new MemoryOutputStream();
  // Without a ComPtr the test takes the first reference itself; the Release below then reaches 0
  // and destroys the stream.
  stream->AddRef();
  ASSERT_EQ(stream->Write("leak?", 5, nullptr), S_OK);
  EXPECT_EQ(stream->Release(), 0u);
}

}  // namespace
