// Fuzz body: the parallel inflate against ISA-L alone, with small chunks. The first byte picks
// the chunk size and whether the rest is taken as deflate data as it is, or as data that zlib
// compresses first, at the level and strategy of the second byte (so that sound streams of
// every kind come through, blocks of every type crossing chunk borders).
#include <zlib.h>

#include <vector>

#include "FuzzHarnesses.h"
#include "parallel/InflateBuffer.h"
#include "parallel/WorkerPool.h"

namespace {

std::vector<uint8_t> Deflate(const uint8_t* data, size_t size, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
    return {};
  std::vector<uint8_t> out(deflateBound(&z, size) + 64);
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  FUZZ_CHECK(deflate(&z, Z_FINISH) == Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

int FuzzParallelInflate(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  static const size_t kChunks[] = {64, 257, 1024, 4096};
  static orvmodule::WorkerPool pool(3);
  const uint8_t options = data[0];
  const size_t chunk = kChunks[options & 3];
  std::vector<uint8_t> stream;
  if ((options & 4) != 0) {
    stream.assign(data + 1, data + size);
  } else {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const int level = data[1] % 10;
    const int strategy = strategies[(data[1] / 10) % 5];
    stream = Deflate(data + 2, size - 2, level, strategy);
    // A flipped bit, when asked for, turns it into damaged data.
    if ((options & 8) != 0 && !stream.empty()) {
      const size_t at = (static_cast<size_t>(options) * 131 + size) % stream.size();
      stream[at] = static_cast<uint8_t>(stream[at] ^ (1u << (options >> 5)));
    }
  }
  std::vector<uint8_t> expected;
  const orvmodule::BufferInflateEnd expected_end =
      orvmodule::InflateBuffer(stream.data(), stream.size(), &expected);
  std::vector<uint8_t> got;
  const orvmodule::BufferInflateEnd got_end =
      orvmodule::InflateBufferInParallel(pool, chunk, stream.data(), stream.size(), &got);
  FUZZ_CHECK(got_end == expected_end);
  // The same bytes, sound or damaged: what a damaged stream leaves does not depend on the path.
  FUZZ_CHECK(got == expected);
  if ((options & 0x0C) == 0)
    FUZZ_CHECK(expected_end == orvmodule::BufferInflateEnd::kOk);
  return 0;
}
