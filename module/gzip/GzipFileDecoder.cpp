// The gzip decode loop over the inflate decoder (deflate data, trailer verified by ISA-L).
#include "gzip/GzipFileDecoder.h"

#include <algorithm>
#include <memory>

#include "decoders/InflateDecoder.h"
#include "gzip/GzipHeader.h"

namespace orvmodule::gzip {

namespace {

// igzip runs a few per cent faster into a larger buffer.
constexpr size_t kOutBufferSize = 4 << 20;

enum class MemberEnd { kOk, kDataError, kCrcError, kTruncated };

// Inflates one member's deflate data and trailer from the reader's position.
HRESULT InflateMember(InStreamReader& reader, ItemWriter& writer, InflateDecoder& decoder,
                      uint8_t* out, MemberEnd* end) {
  // ISA-L checks the trailer's CRC32 and ISIZE right after the deflate data; the header is
  // parsed by GzipHeader, which ISA-L's own parser would not let us bound.
  decoder.Reset();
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
    if (produced > 0) {
      HRESULT hr = writer.Write(out, produced);
      if (FAILED(hr))
        return hr;
    }
    switch (status) {
      case DecodeStatus::kCheckError:
        *end = MemberEnd::kCrcError;
        return S_OK;
      case DecodeStatus::kStreamEnd:
        *end = MemberEnd::kOk;
        return S_OK;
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

}  // namespace

HRESULT DecodeGzipFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) {
  InflateDecoder decoder(InflateDecoder::Format::kGzipMemberBody);
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBufferSize]);
  for (bool first = true;; first = false) {
    GzipHeader header;
    HeaderStatus status = HeaderStatus::kOk;
    HRESULT hr = ReadGzipHeader(reader, &header, &status);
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
    hr = InflateMember(reader, writer, decoder, out.get(), &end);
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
    // After a member: the end, another member (it starts with the gzip magic), or other data.
    bool enough = false;
    hr = reader.Ensure(2, &enough);
    if (FAILED(hr))
      return hr;
    if (reader.Available() == 0) {
      *op_result = kOpResultOk;
      return S_OK;
    }
    if (!enough || reader.Data()[0] != kId1 || reader.Data()[1] != kId2) {
      *op_result = kOpResultDataAfterEnd;
      return S_OK;
    }
  }
}

}  // namespace orvmodule::gzip
