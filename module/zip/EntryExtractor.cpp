// One entry's extraction: checks the local header, asks for a password when the entry is
// encrypted, and streams the data through the method's decoder with size and CRC checks.
#include "zip/EntryExtractor.h"

#include <algorithm>
#include <optional>

#include "zip/Crc32.h"
#include "zip/MethodDecoders.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {

EntryExtractor::EntryExtractor()
    : in_(new uint8_t[kInputBufferBytes]), out_(new uint8_t[kOutputBufferBytes]) {}

HRESULT EntryExtractor::Extract(ByteSource& source, uint64_t offset_shift, uint64_t data_end,
                                const ZipEntry& entry, const PasswordProvider& passwords,
                                ItemWriter& writer, Int32* op_result) {
  *op_result = kOpResultOk;
  if (entry.is_dir)
    return S_OK;
  // Another entry's bytes are never extracted again under this entry's name.
  if (entry.shares_local_header) {
    *op_result = kOpResultHeadersError;
    return S_OK;
  }

  // Local header: its signature and method must agree with the directory.
  uint8_t local[kLocalHeaderBytes];
  uint64_t header_position = entry.local_header_offset + offset_shift;
  HRESULT hr = ReadExactlyAt(source, header_position, local, sizeof(local));
  if (FAILED(hr))
    return hr;
  if (hr != S_OK) {
    *op_result = kOpResultUnexpectedEnd;
    return S_OK;
  }
  if (Le32(local) != kLocalHeaderSignature || Le16(local + 8) != entry.method) {
    *op_result = kOpResultHeadersError;
    return S_OK;
  }
  uint64_t position = header_position + kLocalHeaderBytes + Le16(local + 26) + Le16(local + 28);
  uint64_t packed = entry.compressed_bytes;
  // The data must end before the next entry's local header: in a well-formed archive nothing
  // else lies between them.
  if (entry.has_next_local_header) {
    const uint64_t next_header = entry.next_local_header + offset_shift;
    if (position > next_header || packed > next_header - position) {
      *op_result = kOpResultHeadersError;
      return S_OK;
    }
  }

  const bool encrypted = (entry.flags & kFlagEncrypted) != 0;
  if (encrypted && (entry.method == kMethodAes || (entry.flags & kFlagStrongEncryption) != 0)) {
    *op_result = kOpResultUnsupportedMethod;
    return S_OK;
  }
  if (!decoder_ || decoder_method_ != entry.method || !decoder_->Reset()) {
    decoder_.reset();
    decoder_ = CreateDecoder(entry.method, entry.uncompressed_bytes);
    decoder_method_ = entry.method;
  }
  if (!decoder_) {
    *op_result = kOpResultUnsupportedMethod;
    return S_OK;
  }
  Decoder* decoder = decoder_.get();

  std::optional<ZipCryptoDecryptor> decryptor;
  if (encrypted) {
    std::string password;
    hr = passwords(&password);
    if (FAILED(hr))
      return hr;
    uint8_t header[kZipCryptoHeaderBytes];
    if (packed < kZipCryptoHeaderBytes) {
      *op_result = kOpResultHeadersError;
      return S_OK;
    }
    hr = ReadExactlyAt(source, position, header, sizeof(header));
    if (FAILED(hr))
      return hr;
    if (hr != S_OK) {
      *op_result = kOpResultUnexpectedEnd;
      return S_OK;
    }
    // With a data descriptor the CRC was not known when the header was made, so the check byte
    // is the high byte of the local header's time instead.
    uint8_t check = (entry.flags & kFlagDataDescriptor) != 0
                        ? static_cast<uint8_t>(Le16(local + 10) >> 8)
                        : static_cast<uint8_t>(entry.crc32 >> 24);
    decryptor.emplace(password);
    if (!decryptor->DecryptHeader(header, check)) {
      *op_result = kOpResultWrongPassword;
      return S_OK;
    }
    position += kZipCryptoHeaderBytes;
    packed -= kZipCryptoHeaderBytes;
  }
  if (entry.method == kMethodStored && packed != entry.uncompressed_bytes) {
    *op_result = kOpResultHeadersError;
    return S_OK;
  }

  // Only the entry's own region is read: data that would run into the directory (or past the
  // source) belongs to a truncated archive.
  data_end = std::min(data_end, source.Size());
  const uint64_t available = position < data_end ? data_end - position : 0;
  DataOutcome outcome;
  hr = StreamData(source, position, std::min(packed, available), *decoder,
                  decryptor ? &*decryptor : nullptr, entry.uncompressed_bytes, writer, &outcome);
  if (FAILED(hr))
    return hr;
  const bool truncated = available < packed || outcome.short_read;

  switch (outcome.end) {
    case LoopEnd::kDataError:
    case LoopEnd::kTooLong:
      *op_result = kOpResultDataError;
      break;
    case LoopEnd::kUnsupported:
      *op_result = kOpResultUnsupportedMethod;
      break;
    case LoopEnd::kInputEnd:
      *op_result = kOpResultUnexpectedEnd;
      break;
    case LoopEnd::kStreamEnd:
      if (truncated) {
        *op_result = kOpResultUnexpectedEnd;
      } else if (outcome.produced != entry.uncompressed_bytes) {
        *op_result = kOpResultDataError;
      } else if (outcome.crc != entry.crc32) {
        *op_result = kOpResultCrcError;
      }
      break;
  }
  return S_OK;
}

HRESULT EntryExtractor::StreamData(ByteSource& source, uint64_t position, uint64_t left,
                                   Decoder& decoder, ZipCryptoDecryptor* decryptor,
                                   uint64_t max_output, ItemWriter& writer, DataOutcome* outcome) {
  size_t in_begin = 0;
  size_t in_end = 0;
  for (;;) {
    if (in_begin == in_end && left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kInputBufferBytes));
      size_t got = 0;
      HRESULT hr = source.ReadAt(position, in_.get(), want, &got);
      if (FAILED(hr))
        return hr;
      if (got < want) {
        outcome->short_read = true;
        left = got;
      }
      if (decryptor != nullptr)
        decryptor->Decrypt(in_.get(), got);
      position += got;
      left -= got;
      in_begin = 0;
      in_end = got;
    }
    const bool in_final = left == 0;
    size_t used = 0;
    size_t made = 0;
    const DecodeStatus status = decoder.Decode(in_.get() + in_begin, in_end - in_begin, in_final,
                                               &used, out_.get(), kOutputBufferBytes, &made);
    in_begin += used;
    if (made > 0) {
      // Never more than the directory states: the rest would be a lie of the archive.
      const bool too_long = made > max_output - outcome->produced;
      if (too_long)
        made = static_cast<size_t>(max_output - outcome->produced);
      outcome->crc = Crc32Update(outcome->crc, out_.get(), made);
      outcome->produced += made;
      HRESULT hr = writer.Write(out_.get(), made);
      if (FAILED(hr))
        return hr;
      if (too_long) {
        outcome->end = LoopEnd::kTooLong;
        return S_OK;
      }
    }
    switch (status) {
      case DecodeStatus::kStreamEnd:
        outcome->end = LoopEnd::kStreamEnd;
        return S_OK;
      case DecodeStatus::kDataError:
      case DecodeStatus::kCheckError:
      case DecodeStatus::kUnsupportedOptions:
        outcome->end = LoopEnd::kDataError;
        return S_OK;
      case DecodeStatus::kMemoryLimit:
      case DecodeStatus::kOutOfMemory:
        outcome->end = LoopEnd::kUnsupported;
        return S_OK;
      case DecodeStatus::kOk:
      case DecodeStatus::kNoProgress:  // what that means is decided below, as for any decoder
        break;
    }
    if (used == 0 && made == 0) {
      // A decoder that takes nothing from input it was given has met data it cannot use; one
      // that wants more after the last byte has met the end of a truncated stream.
      if (in_begin < in_end) {
        outcome->end = LoopEnd::kDataError;
        return S_OK;
      }
      if (in_final) {
        outcome->end = LoopEnd::kInputEnd;
        return S_OK;
      }
    }
  }
}

}  // namespace orvmodule::zip
