// The parallel inflate against ISA-L alone: streams that zlib makes at every level and strategy,
// crafted streams that trap a block-start search, and damaged streams; small chunks so that
// every stream crosses many chunk borders.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "parallel/InflateBuffer.h"
#include "parallel/WorkerPool.h"
#include "system/EngineResources.h"

namespace {

using orvmodule::BufferInflateEnd;
using Bytes = std::vector<uint8_t>;

// Raw deflate by zlib; `flush_every` > 0 ends a block with a sync flush every so many bytes.
Bytes Deflate(const Bytes& data, int level, int strategy, size_t flush_every = 0) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
  Bytes out(deflateBound(&z, data.size()) + 1024 + data.size() / 8);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  size_t done = 0;
  while (done < data.size()) {
    size_t piece = data.size() - done;
    if (flush_every != 0)
      piece = std::min(piece, flush_every);
    z.next_in = const_cast<uint8_t*>(data.data() + done);
    z.avail_in = static_cast<uInt>(piece);
    done += piece;
    EXPECT_EQ(deflate(&z, flush_every != 0 ? Z_SYNC_FLUSH : Z_NO_FLUSH), Z_OK);
  }
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Text-like data with long repeats, and noise.
Bytes Mixed(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const char* words[] = {"archive ", "stream ", "chunk ", "window\n", "marker ", "0123456789 "};
  Bytes out;
  while (out.size() < size) {
    const unsigned pick = random() % 20;
    if (pick < 12) {
      const char* word = words[pick % 6];
      out.insert(out.end(), word, word + std::char_traits<char>::length(word));
    } else if (pick < 16 && out.size() > 1000) {
      // A long repeat from far back (up to the whole window).
      const size_t distance = 1 + random() % std::min<size_t>(out.size(), 32768);
      const size_t length = 3 + random() % 600;
      for (size_t i = 0; i < length; ++i)
        out.push_back(out[out.size() - distance]);
    } else {
      for (int i = 0; i < 40; ++i)
        out.push_back(static_cast<uint8_t>(random()));
    }
  }
  out.resize(size);
  return out;
}

struct Result {
  BufferInflateEnd end;
  Bytes bytes;
  uint64_t parallel_bytes = 0;
};

Result OneThread(const Bytes& in) {
  Result result;
  result.end = orvmodule::InflateBuffer(in.data(), in.size(), &result.bytes);
  return result;
}

Result Parallel(orvmodule::WorkerPool& pool, const Bytes& in, size_t chunk) {
  Result result;
  result.end = orvmodule::InflateBufferInParallel(pool, chunk, in.data(), in.size(), &result.bytes,
                                                  &result.parallel_bytes);
  return result;
}

// Compares the two decoders over several chunk sizes; returns the smallest share of the output
// that the parallel part gave (the last chunk's may be left to ISA-L: a false start there can
// end in a final block as the true one does).
double ExpectSame(const Bytes& stream, const std::string& what) {
  static orvmodule::WorkerPool pool(4);
  const Result expected = OneThread(stream);
  double share = 1;
  for (size_t chunk : {size_t{509}, size_t{4096}, size_t{65536}}) {
    SCOPED_TRACE(what + ", chunk " + std::to_string(chunk));
    const Result got = Parallel(pool, stream, chunk);
    EXPECT_EQ(got.end, expected.end);
    EXPECT_EQ(got.bytes.size(), expected.bytes.size());
    EXPECT_TRUE(got.bytes == expected.bytes);
    if (!expected.bytes.empty()) {
      share = std::min(share, static_cast<double>(got.parallel_bytes) / expected.bytes.size());
    }
  }
  return share;
}

TEST(ParallelInflateTest, MatchesOneThreadForEveryLevelAndStrategy) {
  const Bytes data = Mixed(150000, 1);
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (int strategy : strategies) {
    for (int level = 0; level <= 9; ++level) {
      const Bytes stream = Deflate(data, level, strategy);
      ASSERT_EQ(OneThread(stream).bytes, data);
      const double share = ExpectSame(
          stream, "level " + std::to_string(level) + " strategy " + std::to_string(strategy));
      // Sound streams are decoded by the parallel part, not left to the one-thread decoder.
      EXPECT_GT(share, 0.85) << "level " << level << " strategy " << strategy;
    }
  }
}

TEST(ParallelInflateTest, MatchesOneThreadWithSyncFlushesAndEmptyInput) {
  const Bytes data = Mixed(200000, 2);
  EXPECT_GT(ExpectSame(Deflate(data, 6, Z_DEFAULT_STRATEGY, 777), "sync flush every 777 bytes"),
            0.85);
  ExpectSame(Deflate({}, 6, Z_DEFAULT_STRATEGY), "empty");
  ExpectSame({}, "no input at all");
}

// A stored block whose payload is deflate data in its own right: the search in a chunk that
// begins inside the payload finds blocks that decode, yet are not the stream's.
TEST(ParallelInflateTest, FalseBlockStartsInsideStoredData) {
  const Bytes text = Mixed(60000, 3);
  const Bytes inner = Deflate(text, 9, Z_DEFAULT_STRATEGY, 5000);
  Bytes payload;
  for (int i = 0; i < 6; ++i)
    payload.insert(payload.end(), inner.begin(), inner.end());
  const Bytes stream = Deflate(payload, 0, Z_DEFAULT_STRATEGY);
  ASSERT_EQ(OneThread(stream).bytes, payload);
  ExpectSame(stream, "deflate data stored in stored blocks");
}

TEST(ParallelInflateTest, AllStoredBlocks) {
  std::mt19937 random(4);
  Bytes noise(500000);
  for (uint8_t& byte : noise)
    byte = static_cast<uint8_t>(random());
  EXPECT_GT(ExpectSame(Deflate(noise, 0, Z_DEFAULT_STRATEGY), "stored"), 0.85);
  EXPECT_GT(ExpectSame(Deflate(noise, 6, Z_DEFAULT_STRATEGY), "noise at level 6"), 0.85);
}

// Writes deflate bits, least significant first; Huffman codes go most significant bit first.
class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
      Bit((value >> i) & 1);
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i)
      Bit((code >> i) & 1);
  }
  void Align() {
    while (used_ != 0)
      Bit(0);
  }
  void Byte(uint8_t value) { Bits(value, 8); }
  size_t Size() const { return bytes_.size(); }
  Bytes Take() {
    Align();
    return bytes_;
  }

 private:
  void Bit(uint32_t bit) {
    if (used_ == 0)
      bytes_.push_back(0);
    bytes_.back() = static_cast<uint8_t>(bytes_.back() | (bit << used_));
    used_ = (used_ + 1) & 7;
  }
  Bytes bytes_;
  int used_ = 0;
};

// A stored block of noise, then at the next chunk's first byte a fixed block whose matches
// reach exactly 32 KiB back, into the previous chunk's output.
TEST(ParallelInflateTest, ReferenceExactlyAWindowBackAcrossAChunkBorder) {
  std::mt19937 random(5);
  BitWriter out;
  out.Bits(0, 1);  // not final
  out.Bits(0, 2);  // stored
  out.Align();
  const uint32_t stored = 40000;
  out.Bits(stored, 16);
  out.Bits(~stored & 0xFFFF, 16);
  for (uint32_t i = 0; i < stored; ++i)
    out.Byte(static_cast<uint8_t>(random()));
  const size_t border = out.Size();
  out.Bits(1, 1);  // final
  out.Bits(1, 2);  // fixed Huffman
  for (int i = 0; i < 300; ++i) {
    out.Code(0xC0 + 5, 8);  // length code 285: 258
    out.Code(29, 5);        // distance code 29
    out.Bits(8191, 13);     // 24577 + 8191 = 32768
  }
  out.Code(0, 7);  // end of block
  const Bytes stream = out.Take();
  const Result expected = OneThread(stream);
  ASSERT_EQ(expected.end, BufferInflateEnd::kOk);
  ASSERT_EQ(expected.bytes.size(), stored + 300 * 258);
  orvmodule::WorkerPool pool(2);
  const Result got = Parallel(pool, stream, border);
  EXPECT_EQ(got.end, BufferInflateEnd::kOk);
  EXPECT_TRUE(got.bytes == expected.bytes);
  EXPECT_EQ(got.parallel_bytes, expected.bytes.size());
  // One byte further back than the stream holds is an error, found by both alike.
  BitWriter far;
  far.Bits(1, 1);
  far.Bits(1, 2);
  for (int i = 0; i < 10; ++i)
    far.Code(0x30 + 'a', 8);
  far.Code(0xC0 + 5, 8);  // 258 bytes from 5 back: within the output
  far.Code(4, 5);
  far.Bits(0, 1);
  far.Code(0xC0 + 5, 8);  // then 258 from 32 KiB back: before the stream's start
  far.Code(29, 5);
  far.Bits(8191, 13);
  far.Code(0, 7);
  const Bytes too_far = far.Take();
  EXPECT_EQ(OneThread(too_far).end, BufferInflateEnd::kDataError);
  ExpectSame(too_far, "reference before the stream's start");
}

// Damage anywhere: the parallel path ends as the one-thread decoder does, with its bytes.
TEST(ParallelInflateTest, DamagedStreamsEndAsOneThreadDoes) {
  const Bytes data = Mixed(120000, 6);
  const Bytes stream = Deflate(data, 6, Z_DEFAULT_STRATEGY);
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    Bytes damaged = stream;
    const size_t at = random() % damaged.size();
    if (round % 4 == 0) {
      damaged.resize(at);  // cut short
    } else {
      damaged[at] = static_cast<uint8_t>(damaged[at] ^ (1u << (random() % 8)));
    }
    ExpectSame(damaged, "damage at " + std::to_string(at));
  }
}

// Blocks far longer than a chunk's output limit (zlib's 4 MiB blocks of zeros) and data that
// inflates past the output cap: the marker decoder stops inside them and ISA-L goes on.
TEST(ParallelInflateTest, BlocksLongerThanTheOutputLimit) {
  const Bytes zeros(6 << 20, 0);
  Bytes image = zeros;
  const Bytes noise = Mixed(300000, 8);
  image.insert(image.end(), noise.begin(), noise.end());
  ExpectSame(Deflate(zeros, 9, Z_DEFAULT_STRATEGY), "zeros");
  ExpectSame(Deflate(image, 1, Z_DEFAULT_STRATEGY), "zeros then data");
}

// A pool starts the threads it can: where the n-th start fails it keeps those before, and a
// pool without threads runs each task on the caller's thread. The inflate is the same on each.
TEST(ParallelInflateTest, PoolsOfTheThreadsThatCouldStart) {
  const Bytes stream = Deflate(Mixed(200000, 9), 6, Z_DEFAULT_STRATEGY);
  const Result expected = OneThread(stream);
  const struct {
    unsigned fail_from;
    unsigned size;
  } cases[] = {{0, 6}, {1, 0}, {2, 1}, {5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail_from);
    std::optional<orvmodule::ScopedEngineResourceFaults> faults;
    if (c.fail_from != 0)
      faults.emplace([&c](unsigned start) { return start >= c.fail_from; }, nullptr);
    orvmodule::WorkerPool pool(6);
    faults.reset();
    EXPECT_EQ(pool.Size(), c.size);
    bool ran = false;
    pool.Submit([&ran] { ran = true; }).wait();
    EXPECT_TRUE(ran);
    const Result got = Parallel(pool, stream, 4096);
    EXPECT_EQ(got.end, expected.end);
    EXPECT_TRUE(got.bytes == expected.bytes);
  }
}

}  // namespace
