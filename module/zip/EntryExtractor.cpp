// One entry's extraction: checks the local header, asks for a password when the entry is
// encrypted, and streams the data through the method's decoder with size and CRC checks.
#include "zip/EntryExtractor.h"

#include <algorithm>
#include <optional>

#include "zip/Crc32.h"
#include "zip/EntryData.h"
#include "zip/MethodDecoders.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {

// Both buffers are allocated once and serve each entry in turn, so what they hold is valid only
// until the next read or decoder call. DecodeOutputRoom can grant a full kDecodeOutputPieceBytes,
// so out_ must be at least that large.
EntryExtractor::EntryExtractor(const EngineOptions& options)
    : in_(new uint8_t[kInputBufferBytes]),
      out_(new uint8_t[kOutputBufferBytes]),
      parallel_(options) {}

// Two kinds of failure leave by different ways: a failed read, password request or write is
// returned as the HRESULT, while a fault of the entry itself goes into `*op_result` with S_OK, so
// the caller can go on to the next entry.
HRESULT EntryExtractor::Extract(ByteSource& source, uint64_t offset_shift, uint64_t data_end,
                                const ZipEntry& entry, const PasswordProvider& passwords,
                                ItemWriter& writer, Int32* op_result) {
  *op_result = kOpResultOk;
  // A folder has no data to extract, so it succeeds without its local header being read.
  if (entry.is_dir)
    return S_OK;
  EntryData data;
  HRESULT hr = LocateEntryData(source, offset_shift, entry, &data, op_result);
  if (FAILED(hr) || *op_result != kOpResultOk)
    return hr;
  const bool encrypted = (entry.flags & kFlagEncrypted) != 0;
  if (encrypted && (entry.method == kMethodAes || (entry.flags & kFlagStrongEncryption) != 0)) {
    *op_result = kOpResultUnsupportedMethod;
    return S_OK;
  }
  // Fetched before the password is asked for, so an entry whose method has no decoder does not
  // trouble the user for one.
  Decoder* const decoder = DecoderFor(entry);
  if (decoder == nullptr) {
    *op_result = kOpResultUnsupportedMethod;
    return S_OK;
  }
  std::optional<ZipCryptoDecryptor> decryptor;
  if (encrypted) {
    hr = StartDecryption(source, entry, passwords, &data, &decryptor, op_result);
    if (FAILED(hr) || *op_result != kOpResultOk)
      return hr;
  }
  // Must follow StartDecryption, which takes the encryption header off `packed`: an encrypted
  // stored entry of 100 bytes arrives there with 100 plus the header's length and reaches this
  // test with 100. CopyStoredData relies on the equality, having no check of its own for too much
  // output.
  if (entry.method == kMethodStored && data.packed != entry.uncompressed_bytes) {
    *op_result = kOpResultHeadersError;
    return S_OK;
  }
  return DecodeData(source, data_end, data, entry, *decoder, decryptor ? &*decryptor : nullptr,
                    writer, op_result);
}

Decoder* EntryExtractor::DecoderFor(const ZipEntry& entry) {
  // The order of the tests matters: Reset is called only on an existing decoder of the same
  // method. It is not told the new entry's size, so a decoder that depends on that size has to
  // return false here and be made anew.
  if (!decoder_ || decoder_method_ != entry.method || !decoder_->Reset()) {
    // Frees the old decoder before the new one is made, so that the memory of two, dictionaries
    // included, is not held at once.
    decoder_.reset();
    decoder_ = CreateDecoder(entry.method, entry.uncompressed_bytes);
    decoder_method_ = entry.method;
  }
  return decoder_.get();
}

HRESULT EntryExtractor::StartDecryption(ByteSource& source, const ZipEntry& entry,
                                        const PasswordProvider& passwords, EntryData* data,
                                        std::optional<ZipCryptoDecryptor>* decryptor,
                                        Int32* op_result) {
  std::string password;
  HRESULT hr = passwords(&password);
  if (FAILED(hr))
    return hr;
  uint8_t header[kZipCryptoHeaderBytes];
  // Without this test the subtraction from the unsigned `packed` at the end would wrap to a huge
  // length.
  if (data->packed < kZipCryptoHeaderBytes) {
    *op_result = kOpResultHeadersError;
    return S_OK;
  }
  hr = ReadExactlyAt(source, data->position, header, sizeof(header));
  if (FAILED(hr))
    return hr;
  if (hr != S_OK) {
    *op_result = kOpResultUnexpectedEnd;
    return S_OK;
  }
  // With a data descriptor the CRC was not known when the header was made, so the check byte
  // is the high byte of the local header's time instead.
  const uint8_t check = (entry.flags & kFlagDataDescriptor) != 0
                            ? static_cast<uint8_t>(data->local_time >> 8)
                            : static_cast<uint8_t>(entry.crc32 >> 24);
  decryptor->emplace(password);
  // The header has to pass through the decryptor before any data, because the cipher's state
  // depends on every byte before. The check is a single byte, so about one wrong password in 256
  // gets through; the entry then normally fails later, as invalid data or on its CRC.
  if (!(*decryptor)->DecryptHeader(header, check)) {
    *op_result = kOpResultWrongPassword;
    return S_OK;
  }
  data->position += kZipCryptoHeaderBytes;
  data->packed -= kZipCryptoHeaderBytes;
  return S_OK;
}

HRESULT EntryExtractor::DecodeData(ByteSource& source, uint64_t data_end, const EntryData& data,
                                   const ZipEntry& entry, Decoder& decoder,
                                   ZipCryptoDecryptor* decryptor, ItemWriter& writer,
                                   Int32* op_result) {
  // Only the entry's own region is read: data that would run into the directory (or past the
  // source) belongs to a truncated archive.
  const uint64_t available = BytesBefore(source, data_end, data.position);
  // If the directory states 1000 bytes and 600 are available, 600 are decoded and handed to the
  // writer; DataResult then reports an unexpected end, unless the decoder met a worse fault first.
  const uint64_t left = std::min(data.packed, available);
  DataOutcome outcome;
  HRESULT hr = S_OK;
  if (entry.method == kMethodStored) {
    hr = CopyStoredData(source, data.position, left, decryptor, writer, &outcome);
  } else if (entry.method == kMethodDeflate && decryptor == nullptr && parallel_.Worthwhile(left)) {
    hr = InflateInParallel(source, data.position, left, entry.uncompressed_bytes, writer, &outcome);
  } else {
    hr = StreamData(source, data.position, left, decoder, decryptor, entry.uncompressed_bytes,
                    writer, &outcome);
  }
  if (FAILED(hr))
    return hr;
  *op_result = DataResult(outcome, available < data.packed || outcome.short_read, entry);
  return S_OK;
}

// Adds to `outcome` rather than starting it afresh: after InflateInParallel, `produced` and `crc`
// already cover the bytes written so far.
HRESULT EntryExtractor::StreamData(ByteSource& source, uint64_t position, uint64_t left,
                                   Decoder& decoder, ZipCryptoDecryptor* decryptor,
                                   uint64_t max_output, ItemWriter& writer, DataOutcome* outcome) {
  size_t in_begin = 0;
  size_t in_end = 0;
  for (;;) {
    // Refills only once the decoder has taken the whole piece, which keeps the input cuts where
    // DecodeInMemory has them. With no data at all the decoder is still called, with zero bytes
    // and `in_final` set.
    if (in_begin == in_end && left > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kInputBufferBytes));
      size_t got = 0;
      HRESULT hr = source.ReadAt(position, in_.get(), want, &got);
      if (FAILED(hr))
        return hr;
      if (got < want) {
        outcome->short_read = true;
        // Makes the bytes just read the last ones: with 1000 wanted and 300 read, `left` becomes
        // 300 and then 0 below, so `in_final` is set and the loop can end.
        left = got;
      }
      // Done once per refill, not per decoder call, since a piece may take several calls and must
      // not be decrypted twice.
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
    const DecodeStatus status =
        decoder.Decode(in_.get() + in_begin, in_end - in_begin, in_final, &used, out_.get(),
                       DecodeOutputRoom(max_output, outcome->produced), &made);
    in_begin += used;
    if (made > 0) {
      // Never more than the directory states: the rest would be a lie of the archive.
      const bool too_long = made > max_output - outcome->produced;
      // With 10 bytes stated and 7 produced, the room is 4; if the decoder fills it, 3 bytes are
      // written and the entry ends as too long.
      if (too_long)
        made = static_cast<size_t>(max_output - outcome->produced);
      outcome->crc = Crc32Update(outcome->crc, out_.get(), made);
      outcome->produced += made;
      HRESULT hr = writer.Write(out_.get(), made);
      if (FAILED(hr))
        return hr;
      if (too_long) {
        outcome->end = DataEnd::kTooLong;
        return S_OK;
      }
    }
    // Tested after the write, because the call that ends the stream may also have made its last
    // bytes.
    if (DecodeStepEnds(status, used, made, in_end - in_begin, in_final, &outcome->end))
      return S_OK;
  }
}

HRESULT EntryExtractor::InflateInParallel(ByteSource& source, uint64_t position, uint64_t left,
                                          uint64_t max_output, ItemWriter& writer,
                                          DataOutcome* outcome) {
  if (!parallel_decoder_)
    parallel_decoder_ = std::make_unique<InflateDecoder>(InflateDecoder::Format::kRawDeflate);
  // Set by the callbacks, which can only return false to stop the decode; it tells a failed read
  // or write from too much output afterwards.
  HRESULT failure = S_OK;
  uint64_t offset = 0;  // of the next byte to read, from the data's start
  ParallelDeflateIo io;
  io.read = [&](uint8_t* data, size_t size, size_t* read) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, left - offset));
    failure = source.ReadAt(position + offset, data, want, read);
    if (FAILED(failure))
      return false;
    if (*read < want)
      outcome->short_read = true;
    offset += *read;
    return true;
  };
  io.seek = [&](uint64_t to) {
    // Only moves the offset. Where it stands when the decode stops is where the one-thread loop
    // resumes reading.
    offset = to;
    return true;
  };
  bool too_long = false;
  io.write = [&](const uint8_t* data, size_t size) {
    // Never more than the directory states: the rest would be a lie of the archive.
    too_long = size > max_output - outcome->produced;
    if (too_long)
      size = static_cast<size_t>(max_output - outcome->produced);
    outcome->produced += size;
    failure = writer.Write(data, size);
    return SUCCEEDED(failure) && !too_long;
  };
  ParallelDeflateResult result;
  if (!parallel_.Decode(io, *parallel_decoder_, &result)) {
    if (FAILED(failure))
      return failure;
    // The callbacks refuse without a failed HRESULT only when output exceeds the stated size. The
    // CRC is not set on this path, and DataResult does not look at it for this end.
    outcome->end = DataEnd::kTooLong;
    return S_OK;
  }
  // The write callback computes no CRC, so size and CRC both come from the result, ready for
  // DataResult or for StreamData to continue.
  outcome->produced = result.size;
  outcome->crc = result.crc;
  if (result.finished) {
    outcome->end = DataEnd::kStreamEnd;
    return S_OK;
  }
  // Damaged data, or a start the parallel part could not prove: the one-thread loop goes on
  // from where it stopped, with the window and bit position it left in the decoder.
  return StreamData(source, position + offset, left - offset, *parallel_decoder_, nullptr,
                    max_output, writer, outcome);
}

HRESULT EntryExtractor::CopyStoredData(ByteSource& source, uint64_t position, uint64_t left,
                                       ZipCryptoDecryptor* decryptor, ItemWriter& writer,
                                       DataOutcome* outcome) {
  // Stored bytes go from the read straight to the host's write: one pass over them.
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kOutputBufferBytes));
    size_t got = 0;
    HRESULT hr = source.ReadAt(position, out_.get(), want, &got);
    if (FAILED(hr))
      return hr;
    if (decryptor != nullptr)
      decryptor->Decrypt(out_.get(), got);
    // Taken after decryption, as the directory's CRC is that of the plain bytes.
    outcome->crc = Crc32Update(outcome->crc, out_.get(), got);
    outcome->produced += got;
    if (got > 0) {
      hr = writer.Write(out_.get(), got);
      if (FAILED(hr))
        return hr;
    }
    if (got < want) {
      outcome->short_read = true;
      break;
    }
    position += got;
    left -= got;
  }
  // Set after a short read too; `short_read` then makes DataResult report the unexpected end.
  outcome->end = DataEnd::kStreamEnd;
  return S_OK;
}

}  // namespace orvmodule::zip
