// Traditional PKWARE decryption, as the zip application note defines it.
#include "zip/ZipCrypto.h"

#include <array>

namespace orvmodule::zip {
namespace {

// The CRC-32 byte step without pre- and post-inversion, which the key schedule uses.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table = {};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // One turn per bit, lowest first: n = 128 shifts down to 1 in seven turns, and the eighth
    // gives 0xEDB88320.
    for (int k = 0; k < 8; ++k)
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

inline uint32_t CrcStep(uint32_t crc, uint8_t byte) {
  return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

ZipCryptoDecryptor::ZipCryptoDecryptor(const std::string& password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (char c : password)
    UpdateKeys(static_cast<uint8_t>(c));
}

// The order matters, as each key mixes in the one updated just before it.
void ZipCryptoDecryptor::UpdateKeys(uint8_t plain) {
  keys_[0] = CrcStep(keys_[0], plain);
  // Wraps modulo 2^32, which the key schedule relies on.
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = CrcStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

void ZipCryptoDecryptor::Decrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // At most 0xFFFF, so the product below fits in 32 bits.
    uint32_t temp = (keys_[2] & 0xFFFF) | 2;
    uint8_t plain = data[i] ^ static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
    // The keys advance by the decrypted byte, so data must pass through once and in order, though
    // it may be split over several calls.
    UpdateKeys(plain);
    data[i] = plain;
  }
}

bool ZipCryptoDecryptor::DecryptHeader(uint8_t* header, uint8_t check_byte) {
  // Must run before the entry's data, since these 12 bytes advance the keys.
  Decrypt(header, kZipCryptoHeaderBytes);
  return header[kZipCryptoHeaderBytes - 1] == check_byte;
}

}  // namespace orvmodule::zip
