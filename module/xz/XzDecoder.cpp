// The xz decode loop over liblzma (threaded for multi-block streams) and the index walk.
#include "xz/XzDecoder.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "xz/LzmaStream.h"
#include "xz/XzFormat.h"

namespace orvmodule::xz {

namespace {

constexpr size_t kOutBufferSize = 1 << 20;

uint32_t DecoderThreads() {
  const uint32_t cores = lzma_cputhreads();
  return std::clamp<uint32_t>(cores, 1, kMaxThreads);
}

lzma_ret InitDecoder(lzma_stream* stream, bool threaded, bool ignore_check) {
  const uint32_t flags = ignore_check ? LZMA_IGNORE_CHECK : 0;
  if (!threaded)
    return lzma_stream_decoder(stream, kMemLimitStop, flags);
  lzma_mt options;
  std::memset(&options, 0, sizeof(options));
  options.flags = flags;
  options.threads = DecoderThreads();
  options.timeout = 0;
  options.memlimit_threading = kMemLimitThreading;
  options.memlimit_stop = kMemLimitStop;
  return lzma_stream_decoder_mt(stream, &options);
}

// Decodes one stream from the reader's position; `writer` null discards. `*result` is
// LZMA_STREAM_END at the stream's end (the reader then stands just after it) or liblzma's error.
HRESULT DecodeStream(InStreamReader& reader, ItemWriter* writer, uint8_t* out, bool threaded,
                     bool ignore_check, lzma_ret* result) {
  LzmaStream lzma;
  lzma_stream* s = lzma.Get();
  lzma_ret ret = InitDecoder(s, threaded, ignore_check);
  if (ret != LZMA_OK) {
    *result = ret;
    return S_OK;
  }
  bool eof = false;
  for (;;) {
    if (reader.Available() == 0 && !eof) {
      HRESULT hr = reader.Fill(&eof);
      if (FAILED(hr))
        return hr;
      if (writer != nullptr) {
        hr = writer->ReportProgress(reader.Position());
        if (FAILED(hr))
          return hr;
      }
    }
    const size_t in_before = reader.Available();
    s->next_in = reader.Data();
    s->avail_in = in_before;
    s->next_out = out;
    s->avail_out = kOutBufferSize;
    ret = lzma_code(s, eof && in_before == 0 ? LZMA_FINISH : LZMA_RUN);
    const size_t consumed = in_before - s->avail_in;
    reader.Consume(consumed);
    const size_t produced = kOutBufferSize - s->avail_out;
    if (produced > 0 && writer != nullptr) {
      HRESULT hr = writer->Write(out, produced);
      if (FAILED(hr))
        return hr;
    }
    if (ret != LZMA_OK) {
      *result = ret;
      return S_OK;
    }
    // No progress with input left: make room for more input rather than spin.
    if (consumed == 0 && produced == 0 && !eof) {
      HRESULT hr = reader.Fill(&eof);
      if (FAILED(hr))
        return hr;
    }
  }
}

// Skips stream padding (zero bytes) after a stream; `*zeros` is how many there were.
HRESULT SkipPadding(InStreamReader& reader, UInt64* zeros) {
  *zeros = 0;
  for (;;) {
    bool enough = false;
    HRESULT hr = reader.Ensure(1, &enough);
    if (FAILED(hr))
      return hr;
    if (!enough)
      return S_OK;
    const uint8_t* data = reader.Data();
    size_t count = 0;
    while (count < reader.Available() && data[count] == 0)
      ++count;
    reader.Consume(count);
    *zeros += count;
    if (reader.Available() > 0)
      return S_OK;
  }
}

Int32 ResultOf(lzma_ret ret) {
  switch (ret) {
    case LZMA_BUF_ERROR:
      return kOpResultUnexpectedEnd;
    case LZMA_OPTIONS_ERROR:
    case LZMA_MEMLIMIT_ERROR:
    case LZMA_UNSUPPORTED_CHECK:
      return kOpResultUnsupportedMethod;
    default:
      return kOpResultDataError;
  }
}

struct IndexDeleter {
  void operator()(lzma_index* index) const { lzma_index_end(index, nullptr); }
};

}  // namespace

HRESULT DecodeXzFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) {
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBufferSize]);
  for (;;) {
    const UInt64 stream_start = reader.Position();
    lzma_ret ret = LZMA_OK;
    HRESULT hr = DecodeStream(reader, &writer, out.get(), /*threaded=*/true,
                              /*ignore_check=*/false, &ret);
    if (FAILED(hr))
      return hr;
    if (ret == LZMA_MEM_ERROR)
      return E_OUTOFMEMORY;
    if (ret == LZMA_DATA_ERROR) {
      // liblzma reports a check mismatch as a data error. Decoding the stream again without
      // the check tells them apart: if it then decodes to its end, only the check was wrong.
      hr = reader.SeekTo(stream_start);
      if (FAILED(hr))
        return hr;
      lzma_ret again = LZMA_OK;
      hr = DecodeStream(reader, nullptr, out.get(), /*threaded=*/false, /*ignore_check=*/true,
                        &again);
      if (FAILED(hr))
        return hr;
      *op_result = again == LZMA_STREAM_END ? kOpResultCrcError : kOpResultDataError;
      return S_OK;
    }
    if (ret != LZMA_STREAM_END) {
      *op_result = ResultOf(ret);
      return S_OK;
    }
    // After a stream: padding in multiples of four zero bytes, then the end or another stream.
    UInt64 zeros = 0;
    hr = SkipPadding(reader, &zeros);
    if (FAILED(hr))
      return hr;
    bool more = false;
    hr = reader.Ensure(sizeof(kMagic), &more);
    if (FAILED(hr))
      return hr;
    if (reader.Available() == 0) {
      *op_result = zeros % 4 == 0 ? kOpResultOk : kOpResultDataAfterEnd;
      return S_OK;
    }
    if (zeros % 4 != 0 || !more || std::memcmp(reader.Data(), kMagic, sizeof(kMagic)) != 0) {
      *op_result = kOpResultDataAfterEnd;
      return S_OK;
    }
  }
}

HRESULT ReadXzUncompressedSize(IInStream* stream, UInt64 read_budget, bool* known, UInt64* size) {
  *known = false;
  InStreamReader reader(stream, 64 << 10);
  UInt64 file_size = 0;
  HRESULT hr = reader.GetStreamSize(&file_size);
  if (FAILED(hr))
    return hr;
  hr = reader.SeekTo(0);
  if (FAILED(hr))
    return hr;
  LzmaStream lzma;
  lzma_stream* s = lzma.Get();
  lzma_index* raw_index = nullptr;
  if (lzma_file_info_decoder(s, &raw_index, kIndexMemLimit, file_size) != LZMA_OK)
    return S_OK;
  UInt64 fed = 0;
  bool eof = false;
  while (fed <= read_budget) {
    if (reader.Available() == 0 && !eof) {
      hr = reader.Fill(&eof);
      if (FAILED(hr))
        return hr;
    }
    const size_t in_before = reader.Available();
    s->next_in = reader.Data();
    s->avail_in = in_before;
    lzma_ret ret = lzma_code(s, eof && in_before == 0 ? LZMA_FINISH : LZMA_RUN);
    const size_t consumed = in_before - s->avail_in;
    reader.Consume(consumed);
    fed += consumed;
    if (ret == LZMA_SEEK_NEEDED) {
      hr = reader.SeekTo(s->seek_pos);
      if (FAILED(hr))
        return hr;
      eof = false;
      continue;
    }
    if (ret == LZMA_STREAM_END) {
      std::unique_ptr<lzma_index, IndexDeleter> index(raw_index);
      if (index) {
        *size = lzma_index_uncompressed_size(index.get());
        *known = true;
      }
      return S_OK;
    }
    if (ret != LZMA_OK)
      return S_OK;
    if (consumed == 0 && eof)
      return S_OK;
  }
  return S_OK;
}

}  // namespace orvmodule::xz
