// The gzip decode loop over the inflate decoder: members, their trailers, and what follows them.
#include "gzip/GzipFileDecoder.h"

#include <algorithm>
#include <memory>

#include "codecs/InflateDecoder.h"
#include "gzip/GzipHeader.h"
#include "gzip/MemberRun.h"
#include "gzip/ParallelMember.h"

namespace orvmodule::gzip {

namespace {

// igzip runs a few per cent faster into a larger buffer.
constexpr size_t kOutBufferSize = 4 << 20;

constexpr size_t kTrailerBytes = 8;

uint32_t Le32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

enum class MemberEnd { kOk, kDataError, kCrcError, kTruncated };

// Reads the trailer that follows a member's deflate data (its first bytes may already be in the
// decoder) and checks it: a wrong CRC32 is a CRC failure, a wrong ISIZE (the size modulo 2^32)
// a data error.
HRESULT CheckTrailer(InStreamReader& reader, const InflateDecoder& decoder, uint64_t produced,
                     MemberEnd* end) {
  uint8_t trailer[kTrailerBytes];
  const size_t ahead = decoder.ReadAhead(trailer);
  const size_t rest = kTrailerBytes - ahead;
  bool enough = false;
  HRESULT hr = reader.Ensure(rest, &enough);
  if (FAILED(hr))
    return hr;
  if (!enough) {
    *end = MemberEnd::kTruncated;
    return S_OK;
  }
  std::copy(reader.Data(), reader.Data() + rest, trailer + ahead);
  reader.Consume(rest);
  const uint32_t crc = Le32(trailer);
  const uint32_t size = Le32(trailer + 4);
  if (crc != decoder.Crc()) {
    *end = MemberEnd::kCrcError;
  } else if (size != static_cast<uint32_t>(produced)) {
    *end = MemberEnd::kDataError;
  } else {
    *end = MemberEnd::kOk;
  }
  return S_OK;
}

// Inflates one member's deflate data and checks its trailer, from the reader's position.
HRESULT InflateMember(InStreamReader& reader, ItemWriter& writer, InflateDecoder& decoder,
                      ParallelMembers& parallel, const GzipHeader& header, uint8_t* out,
                      MemberEnd* end) {
  // The header is parsed by GzipHeader, which ISA-L's own parser would not let us bound. A large
  // member is decoded in parallel first, as far as that goes; the decoder goes on from there.
  uint64_t produced_total = 0;
  ParallelMemberEnd parallel_end = ParallelMemberEnd::kResumed;
  HRESULT parallel_hr =
      parallel.Decode(reader, writer, decoder, header, &produced_total, &parallel_end);
  if (FAILED(parallel_hr))
    return parallel_hr;
  if (parallel_end != ParallelMemberEnd::kResumed) {
    *end = parallel_end == ParallelMemberEnd::kOk          ? MemberEnd::kOk
           : parallel_end == ParallelMemberEnd::kCrcError  ? MemberEnd::kCrcError
           : parallel_end == ParallelMemberEnd::kDataError ? MemberEnd::kDataError
                                                           : MemberEnd::kTruncated;
    return S_OK;
  }
  bool eof = false;
  for (;;) {
    if (reader.Available() == 0 && !eof) {
      HRESULT hr = reader.Fill(&eof);
      if (FAILED(hr))
        return hr;
      hr = writer.ReportProgress(reader.Position());
      if (FAILED(hr))
        return hr;
    }
    size_t consumed = 0;
    size_t produced = 0;
    const DecodeStatus status = decoder.Decode(reader.Data(), reader.Available(), eof, &consumed,
                                               out, kOutBufferSize, &produced);
    reader.Consume(consumed);
    produced_total += produced;
    if (produced > 0) {
      HRESULT hr = writer.Write(out, produced);
      if (FAILED(hr))
        return hr;
    }
    switch (status) {
      case DecodeStatus::kStreamEnd:
        parallel.MemberEnded(reader.Position());
        return CheckTrailer(reader, decoder, produced_total, end);
      case DecodeStatus::kOk:
        break;
      default:
        *end = MemberEnd::kDataError;
        return S_OK;
    }
    if (consumed == 0 && produced == 0) {
      if (eof) {
        *end = MemberEnd::kTruncated;
        return S_OK;
      }
      HRESULT hr = reader.Fill(&eof);
      if (FAILED(hr))
        return hr;
    }
  }
}

// Whether only zero bytes follow, up to the end of the stream (which they are read to).
HRESULT OnlyZerosFollow(InStreamReader& reader, bool* only_zeros) {
  for (;;) {
    const uint8_t* data = reader.Data();
    if (std::any_of(data, data + reader.Available(), [](uint8_t byte) { return byte != 0; })) {
      *only_zeros = false;
      return S_OK;
    }
    reader.Consume(reader.Available());
    bool eof = false;
    HRESULT hr = reader.Fill(&eof);
    if (FAILED(hr))
      return hr;
    if (reader.Available() == 0 && eof) {
      *only_zeros = true;
      return S_OK;
    }
  }
}

// After a member: the end, another member (it starts with the gzip magic), zero bytes to the
// end (the padding of a tape block, which gzip(1) accepts too), or other data. `*more` when a
// member follows; else `*op_result` is set.
HRESULT AfterMember(InStreamReader& reader, bool* more, Int32* op_result) {
  *more = false;
  bool enough = false;
  HRESULT hr = reader.Ensure(2, &enough);
  if (FAILED(hr))
    return hr;
  if (reader.Available() == 0) {
    *op_result = kOpResultOk;
    return S_OK;
  }
  if (reader.Data()[0] == 0) {
    bool padding = false;
    hr = OnlyZerosFollow(reader, &padding);
    if (FAILED(hr))
      return hr;
    *op_result = padding ? kOpResultOk : kOpResultDataAfterEnd;
    return S_OK;
  }
  if (!enough || reader.Data()[0] != kId1 || reader.Data()[1] != kId2) {
    *op_result = kOpResultDataAfterEnd;
    return S_OK;
  }
  *more = true;
  return S_OK;
}

}  // namespace

HRESULT DecodeGzipFile(InStreamReader& reader, ItemWriter& writer, const EngineOptions& options,
                       Int32* op_result) {
  InflateDecoder decoder(InflateDecoder::Format::kGzipMemberBody);
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBufferSize]);
  ParallelMembers parallel(options);
  MemberRun runs(options);
  for (bool first = true;; first = false) {
    // Runs of BGZF members go on the workers; the member that ends a run comes here.
    uint64_t run_members = 0;
    HRESULT hr = runs.Decode(reader, writer, &run_members);
    if (FAILED(hr))
      return hr;
    if (run_members > 0) {
      bool more = false;
      hr = AfterMember(reader, &more, op_result);
      if (FAILED(hr) || !more)
        return hr;
      first = false;
    }
    GzipHeader header;
    HeaderStatus status = HeaderStatus::kOk;
    hr = ReadGzipHeader(reader, &header, &status);
    if (FAILED(hr))
      return hr;
    if (status != HeaderStatus::kOk) {
      // Open accepted the first header, so only a later one can be wrong here.
      *op_result = status == HeaderStatus::kTruncated ? kOpResultUnexpectedEnd
                   : first                            ? kOpResultDataError
                                                      : kOpResultHeadersError;
      return S_OK;
    }
    MemberEnd end = MemberEnd::kOk;
    hr = InflateMember(reader, writer, decoder, parallel, header, out.get(), &end);
    if (FAILED(hr))
      return hr;
    switch (end) {
      case MemberEnd::kDataError:
        *op_result = kOpResultDataError;
        return S_OK;
      case MemberEnd::kCrcError:
        *op_result = kOpResultCrcError;
        return S_OK;
      case MemberEnd::kTruncated:
        *op_result = kOpResultUnexpectedEnd;
        return S_OK;
      case MemberEnd::kOk:
        break;
    }
    bool more = false;
    hr = AfterMember(reader, &more, op_result);
    if (FAILED(hr) || !more)
      return hr;
  }
}

}  // namespace orvmodule::gzip
