// The combined CRC-32 of two pieces against zlib's CRC-32 of them joined.
#include "parallel/Crc32Combine.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

uint32_t Crc(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}

TEST(Crc32CombineTest, EqualsTheCrcOfThePiecesJoined) {
  std::mt19937 random(7);
  std::vector<uint8_t> data(300000);
  for (uint8_t& byte : data)
    byte = static_cast<uint8_t>(random());
  // Splits at the ends, at powers of two and beside them, and at odd places.
  const size_t splits[] = {0, 1, 2, 7, 8, 255, 256, 4096, 65535, 65536, 131073, 299999, 300000};
  const uint32_t whole = Crc(data.data(), data.size());
  for (size_t split : splits) {
    SCOPED_TRACE(split);
    const uint32_t a = Crc(data.data(), split);
    const uint32_t b = Crc(data.data() + split, data.size() - split);
    EXPECT_EQ(orvmodule::Crc32Combine(a, b, data.size() - split), whole);
  }
}

TEST(Crc32CombineTest, SecondPiecesLongerThanMemory) {
  // Lengths no buffer here could hold, past 2^32 too: against zlib's own combination. The
  // Windows build's zlib takes lengths as a 32-bit long, so there it checks those below 2^31.
#if defined(_WIN32)
  const uint64_t sizes[] = {1, 1000, 1ull << 20, (1ull << 31) - 7};
#else
  const uint64_t sizes[] = {1, 1000, 1ull << 20, (1ull << 32) + 5, 123456789012ull};
#endif
  const uint32_t crcs[][2] = {{0, 0}, {0x352441C2, 0xCBF43926}, {0xFFFFFFFF, 0x12345678}};
  for (uint64_t size : sizes) {
    for (const auto& crc : crcs) {
      SCOPED_TRACE(testing::Message() << size << " " << crc[0] << " " << crc[1]);
#if defined(_WIN32)
      const uLong expected = crc32_combine(crc[0], crc[1], static_cast<z_off_t>(size));
#else
      const uLong expected = crc32_combine64(crc[0], crc[1], static_cast<z_off64_t>(size));
#endif
      EXPECT_EQ(orvmodule::Crc32Combine(crc[0], crc[1], size), static_cast<uint32_t>(expected));
    }
  }
}

}  // namespace
