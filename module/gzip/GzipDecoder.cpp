// The gzip decode loop over ISA-L's igzip inflate (raw deflate, trailer verified by ISA-L).
#include "gzip/GzipDecoder.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>

#include "gzip/GzipHeader.h"

namespace orvmodule::gzip {

namespace {

// igzip runs a few per cent faster into a larger buffer.
constexpr size_t kOutBufferSize = 4 << 20;

enum class MemberEnd { kOk, kDataError, kCrcError, kTruncated };

// Inflates one member's deflate data and trailer from the reader's position.
HRESULT InflateMember(InStreamReader& reader, ItemWriter& writer, inflate_state* state,
                      uint8_t* out, MemberEnd* end) {
  isal_inflate_init(state);
  // ISA-L checks the trailer's CRC32 and ISIZE right after the deflate data; the header is
  // parsed by GzipHeader, which ISA-L's own parser would not let us bound.
  state->crc_flag = ISAL_GZIP_NO_HDR_VER;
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
    const uint32_t in_before =
        static_cast<uint32_t>(std::min<size_t>(reader.Available(), UINT32_MAX));
    state->next_in = const_cast<uint8_t*>(reader.Data());
    state->avail_in = in_before;
    state->next_out = out;
    state->avail_out = kOutBufferSize;
    const int ret = isal_inflate(state);
    const uint32_t consumed = in_before - state->avail_in;
    reader.Consume(consumed);
    const size_t produced = kOutBufferSize - state->avail_out;
    if (produced > 0) {
      HRESULT hr = writer.Write(out, produced);
      if (FAILED(hr))
        return hr;
    }
    if (ret == ISAL_INCORRECT_CHECKSUM) {
      *end = MemberEnd::kCrcError;
      return S_OK;
    }
    if (ret < 0) {
      *end = MemberEnd::kDataError;
      return S_OK;
    }
    if (state->block_state == ISAL_BLOCK_FINISH) {
      *end = MemberEnd::kOk;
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
  auto state = std::make_unique<inflate_state>();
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
    hr = InflateMember(reader, writer, state.get(), out.get(), &end);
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
