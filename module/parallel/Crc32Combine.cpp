// CRC-32 combination by polynomial arithmetic modulo the CRC's polynomial: appending n zero
// bytes to A multiplies its remainder by x^(8n), computed from the powers x^(2^k).
#include "parallel/Crc32Combine.h"

#include <array>
#include <cstddef>

namespace orvmodule {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected: bit 31 is x^0

// a * b modulo the polynomial, both reflected.
constexpr uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
    if ((a & bit) != 0)
      product ^= b;
    b = (b & 1) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(2^k) for k = 0..63.
constexpr std::array<uint32_t, 64> PowersOfTwo() {
  std::array<uint32_t, 64> powers{};
  powers[0] = 1u << 30;  // x^1
  for (size_t k = 1; k < powers.size(); ++k)
    powers[k] = MultiplyModulo(powers[k - 1], powers[k - 1]);
  return powers;
}

constexpr std::array<uint32_t, 64> kPowers = PowersOfTwo();

}  // namespace

uint32_t Crc32Combine(uint32_t crc_a, uint32_t crc_b, uint64_t size_b) {
  // x^(8 * size_b): the bits of size_b pick x^(2^(k+3)).
  uint32_t shift = 1u << 31;  // x^0
  for (size_t k = 3; size_b != 0 && k < kPowers.size(); ++k, size_b >>= 1)
    if ((size_b & 1) != 0)
      shift = MultiplyModulo(kPowers[k], shift);
  return MultiplyModulo(shift, crc_a) ^ crc_b;
}

}  // namespace orvmodule
