// Streaming extraction of one zip entry: local header, decryption, decoding and checks.
#ifndef MODULE_ZIP_ENTRYEXTRACTOR_H_
#define MODULE_ZIP_ENTRYEXTRACTOR_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "codecs/InflateDecoder.h"
#include "handler/ExtractDriver.h"
#include "parallel/ParallelDeflate.h"
#include "system/EngineOptions.h"
#include "zip/ByteSource.h"
#include "zip/EntryData.h"
#include "zip/MethodDecoders.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipEntry.h"

namespace orvmodule::zip {

// Supplies the password for encrypted entries (its bytes, UTF-8): S_OK with `*password`, or the
// host's refusal, which stops the extraction.
using PasswordProvider = std::function<HRESULT(std::string* password)>;

// Extracts entries one at a time through fixed buffers.
// Memory: kInputBufferBytes + kOutputBufferBytes, plus one decoder's state at a time (at most
// kMaxDictionaryBytes plus liblzma's bookkeeping for LZMA/xz, about 4 MiB for bzip2, about 85 KiB
// for deflate); a large deflated entry decoded on several cores takes the parallel inflate's
// bound instead (parallel/ParallelDeflate.h).
// Thread safety: none; one Extract call at a time, on the caller's thread.
class EntryExtractor {
 public:
  static constexpr size_t kInputBufferBytes = kDecodeInputPieceBytes;
  static constexpr size_t kOutputBufferBytes = kDecodeOutputPieceBytes;

  // Large deflated entries go on the parallel inflate as `options` allow.
  explicit EntryExtractor(const EngineOptions& options);

  // Decodes `entry` from `source` (whose offsets are the archive's plus `offset_shift`) into
  // `writer` and sets `*op_result`. Entry data ends before `data_end` (the central directory);
  // data that would run past it is a truncated entry. Returns a failure only for a host error:
  // a read of `source`, a write, or a refused password; such a failure stops Extract.
  HRESULT Extract(ByteSource& source, uint64_t offset_shift, uint64_t data_end,
                  const ZipEntry& entry, const PasswordProvider& passwords, ItemWriter& writer,
                  Int32* op_result);

 private:
  // The decoder for `entry`'s method: the last entry's when it can be reset, else a new one;
  // null for a method without one.
  Decoder* DecoderFor(const ZipEntry& entry);
  // Asks for the password and checks the encryption header at `data`'s start, which `data` then
  // skips. Returns only host failures; a wrong password or short header is in `*op_result`.
  HRESULT StartDecryption(ByteSource& source, const ZipEntry& entry,
                          const PasswordProvider& passwords, EntryData* data,
                          std::optional<ZipCryptoDecryptor>* decryptor, Int32* op_result);
  // Decodes the data that `data` locates, by the method's path, and sets `*op_result`.
  HRESULT DecodeData(ByteSource& source, uint64_t data_end, const EntryData& data,
                     const ZipEntry& entry, Decoder& decoder, ZipCryptoDecryptor* decryptor,
                     ItemWriter& writer, Int32* op_result);
  // Reads `left` bytes at `position`, decrypts and decodes them, and writes at most `max_output`
  // bytes to `writer`. Returns only host failures; the rest is in `*outcome`.
  HRESULT StreamData(ByteSource& source, uint64_t position, uint64_t left, Decoder& decoder,
                     ZipCryptoDecryptor* decryptor, uint64_t max_output, ItemWriter& writer,
                     DataOutcome* outcome);
  // The same for a large deflated entry, on several cores as far as that goes (the one-thread
  // loop finishes what the parallel part leaves).
  HRESULT InflateInParallel(ByteSource& source, uint64_t position, uint64_t left,
                            uint64_t max_output, ItemWriter& writer, DataOutcome* outcome);
  // The same for a stored entry's `left` bytes, copied through without a decoder.
  HRESULT CopyStoredData(ByteSource& source, uint64_t position, uint64_t left,
                         ZipCryptoDecryptor* decryptor, ItemWriter& writer, DataOutcome* outcome);

  std::unique_ptr<uint8_t[]> in_;
  std::unique_ptr<uint8_t[]> out_;
  // The last entry's decoder, kept for the next entry of the same method when it can be reset
  // (archives of many small files would otherwise spend their time setting decoders up).
  std::unique_ptr<Decoder> decoder_;
  uint16_t decoder_method_ = 0;
  // Large deflated entries: one pool for the Extract call, made at the first such entry.
  ParallelDeflate parallel_;
  std::unique_ptr<InflateDecoder> parallel_decoder_;
};

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ENTRYEXTRACTOR_H_
