// Traditional PKWARE encryption ("ZipCrypto"): key schedule, header check and decryption.
#ifndef MODULE_ZIP_ZIPCRYPTO_H_
#define MODULE_ZIP_ZIPCRYPTO_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvmodule::zip {

// Bytes of the encryption header that precedes an encrypted entry's data.
constexpr size_t kZipCryptoHeaderBytes = 12;

// The decryption state of one entry. Thread safety: none.
class ZipCryptoDecryptor {
 public:
  // Keys derived from the password's bytes (UTF-8 for text passwords, as Info-ZIP on Linux).
  explicit ZipCryptoDecryptor(const std::string& password);

  // Decrypts the 12-byte header in place; true when its last byte matches `check_byte` (the
  // CRC's high byte, or the DOS time's high byte for entries with a data descriptor). A wrong
  // password fails this check with a probability of 255/256.
  bool DecryptHeader(uint8_t* header, uint8_t check_byte);

  // Decrypts `size` bytes in place.
  void Decrypt(uint8_t* data, size_t size);

 private:
  void UpdateKeys(uint8_t plain);

  uint32_t keys_[3];
};

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ZIPCRYPTO_H_
