// The shared steps of an entry's extraction: local header, loop ends, result.
#include "zip/EntryData.h"

#include <algorithm>

#include "zip/Crc32.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {

HRESULT LocateEntryData(ByteSource& source, uint64_t offset_shift, const ZipEntry& entry,
                        EntryData* data, Int32* op_result) {
  *op_result = kOpResultOk;
  // Another entry's bytes are never extracted again under this entry's name.
  if (entry.shares_local_header) {
    *op_result = kOpResultHeadersError;
    return S_OK;
  }
  // Local header: its signature and method must agree with the directory.
  uint8_t local[kLocalHeaderBytes];
  const uint64_t header_position = entry.local_header_offset + offset_shift;
  const HRESULT hr = ReadExactlyAt(source, header_position, local, sizeof(local));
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
  data->position = header_position + kLocalHeaderBytes + Le16(local + 26) + Le16(local + 28);
  data->packed = entry.compressed_bytes;
  data->local_time = Le16(local + 10);
  // The data must end before the next entry's local header: in a well-formed archive nothing
  // else lies between them.
  if (entry.has_next_local_header) {
    const uint64_t next_header = entry.next_local_header + offset_shift;
    if (data->position > next_header || data->packed > next_header - data->position)
      *op_result = kOpResultHeadersError;
  }
  return S_OK;
}

uint64_t BytesBefore(const ByteSource& source, uint64_t data_end, uint64_t position) {
  data_end = std::min(data_end, source.Size());
  return position < data_end ? data_end - position : 0;
}

bool DecodeStepEnds(DecodeStatus status, size_t used, size_t made, size_t input_left, bool in_final,
                    DataEnd* end) {
  switch (status) {
    case DecodeStatus::kStreamEnd:
      *end = DataEnd::kStreamEnd;
      return true;
    case DecodeStatus::kDataError:
    case DecodeStatus::kCheckError:
    case DecodeStatus::kUnsupportedOptions:
      *end = DataEnd::kDataError;
      return true;
    case DecodeStatus::kMemoryLimit:
    case DecodeStatus::kOutOfMemory:
      *end = DataEnd::kUnsupported;
      return true;
    case DecodeStatus::kOk:
    case DecodeStatus::kNoProgress:  // what that means is decided below, as for any decoder
      break;
  }
  if (used == 0 && made == 0) {
    // A decoder that takes nothing from input it was given has met data it cannot use; one
    // that wants more after the last byte has met the end of a truncated stream.
    if (input_left > 0) {
      *end = DataEnd::kDataError;
      return true;
    }
    if (in_final) {
      *end = DataEnd::kInputEnd;
      return true;
    }
  }
  return false;
}

Int32 DataResult(const DataOutcome& outcome, bool truncated, const ZipEntry& entry) {
  switch (outcome.end) {
    case DataEnd::kDataError:
    case DataEnd::kTooLong:
      return kOpResultDataError;
    case DataEnd::kUnsupported:
      return kOpResultUnsupportedMethod;
    case DataEnd::kInputEnd:
      return kOpResultUnexpectedEnd;
    case DataEnd::kStreamEnd:
      break;
  }
  if (truncated)
    return kOpResultUnexpectedEnd;
  if (outcome.produced != entry.uncompressed_bytes)
    return kOpResultDataError;
  if (outcome.crc != entry.crc32)
    return kOpResultCrcError;
  return kOpResultOk;
}

size_t DecodeOutputRoom(uint64_t max_output, uint64_t produced) {
  const uint64_t left = max_output - produced;
  return left >= kDecodeOutputPieceBytes ? kDecodeOutputPieceBytes : static_cast<size_t>(left) + 1;
}

void DecodeInMemory(Decoder& decoder, const uint8_t* in, size_t size, uint64_t max_output,
                    uint8_t* out, DataOutcome* outcome) {
  size_t in_begin = 0;
  size_t in_end = 0;  // of the current piece
  for (;;) {
    if (in_begin == in_end && in_end < size)
      in_end = std::min(size, in_end + kDecodeInputPieceBytes);
    const bool in_final = in_end == size;
    size_t used = 0;
    size_t made = 0;
    const DecodeStatus status =
        decoder.Decode(in + in_begin, in_end - in_begin, in_final, &used, out + outcome->produced,
                       DecodeOutputRoom(max_output, outcome->produced), &made);
    in_begin += used;
    if (made > 0) {
      // Never more than the directory states: the rest would be a lie of the archive.
      const bool too_long = made > max_output - outcome->produced;
      if (too_long)
        made = static_cast<size_t>(max_output - outcome->produced);
      outcome->crc = Crc32Update(outcome->crc, out + outcome->produced, made);
      outcome->produced += made;
      if (too_long) {
        outcome->end = DataEnd::kTooLong;
        return;
      }
    }
    if (DecodeStepEnds(status, used, made, in_end - in_begin, in_final, &outcome->end))
      return;
  }
}

}  // namespace orvmodule::zip
