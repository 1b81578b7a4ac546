// The xz decode loop over the xz stream decoder (threaded for multi-block streams) and the
// index walk.
#include "xz/XzFileDecoder.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/LzmaStream.h"
#include "codecs/XzDecoder.h"
#include "xz/XzFormat.h"

namespace orvmodule::xz {

namespace {

constexpr size_t kOutBufferSize = 1 << 20;

// liblzma's threads: the caller's and the workers', at most kMaxThreads; 0 (its one-thread
// decoder) without workers.
uint32_t DecoderThreads(const EngineOptions& engine) {
  if (engine.workers == 0)
    return 0;
  return std::min<uint32_t>(engine.workers, kMaxThreads - 1) + 1;
}

XzDecoder::Options DecoderOptions(uint32_t threads, bool ignore_check,
                                  const EngineOptions& engine) {
  XzDecoder::Options options;
  options.threads = threads;
  options.ignore_check = ignore_check;
  options.memlimit_stop = kMemLimitStop;
  // Above the budget liblzma decodes on fewer threads, down to one, rather than fail.
  options.memlimit_threading = engine.memory_budget_bytes;
  return options;
}

// Where one stream's output goes: the first `skip` bytes (written by an earlier attempt) are
// dropped, the rest go to `writer`; null discards all. `written` counts what the attempt has
// decoded, dropped or not.
struct StreamOutput {
  ItemWriter* writer = nullptr;
  uint64_t skip = 0;
  uint64_t decoded = 0;
};

HRESULT Deliver(StreamOutput& output, const uint8_t* data, size_t size) {
  const uint64_t begin = output.decoded;
  output.decoded += size;
  if (output.writer == nullptr || output.decoded <= output.skip)
    return S_OK;
  const size_t dropped = begin < output.skip ? static_cast<size_t>(output.skip - begin) : 0;
  return output.writer->Write(data + dropped, size - dropped);
}

// Decodes one stream from the reader's position into `output`. `*status` is kStreamEnd at the
// stream's end (the reader then stands just after it) or the decoder's error.
HRESULT DecodeStream(InStreamReader& reader, StreamOutput& output, uint8_t* out,
                     const XzDecoder::Options& options, DecodeStatus* status) {
  XzDecoder decoder(options);
  if (decoder.InitStatus() != DecodeStatus::kOk) {
    *status = decoder.InitStatus();
    return S_OK;
  }
  bool eof = false;
  for (;;) {
    if (reader.Available() == 0 && !eof) {
      HRESULT hr = reader.Fill(&eof);
      if (FAILED(hr))
        return hr;
      // A second attempt reports no progress until it passes the first.
      if (output.writer != nullptr && output.decoded >= output.skip) {
        hr = output.writer->ReportProgress(reader.Position());
        if (FAILED(hr))
          return hr;
      }
    }
    const size_t in_before = reader.Available();
    size_t consumed = 0;
    size_t produced = 0;
    const DecodeStatus result = decoder.Decode(reader.Data(), in_before, eof && in_before == 0,
                                               &consumed, out, kOutBufferSize, &produced);
    reader.Consume(consumed);
    if (produced > 0) {
      HRESULT hr = Deliver(output, out, produced);
      if (FAILED(hr))
        return hr;
    }
    if (result != DecodeStatus::kOk) {
      *status = result;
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

// Decodes one stream on liblzma's threads; when they cannot be had (a thread that cannot be
// started, or memory for one, which liblzma reports as out of memory), decodes it again on one
// thread from its start, writing only what the first attempt did not.
HRESULT DecodeStreamOnThreads(InStreamReader& reader, ItemWriter& writer, uint8_t* out,
                              const EngineOptions& engine, DecodeStatus* status) {
  const UInt64 stream_start = reader.Position();
  const uint32_t threads = DecoderThreads(engine);
  StreamOutput output{&writer};
  HRESULT hr = DecodeStream(reader, output, out, DecoderOptions(threads, false, engine), status);
  if (FAILED(hr) || *status != DecodeStatus::kOutOfMemory || threads == 0)
    return hr;
  hr = reader.SeekTo(stream_start);
  if (FAILED(hr))
    return hr;
  StreamOutput again{&writer, output.decoded};
  return DecodeStream(reader, again, out, DecoderOptions(0, false, engine), status);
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

Int32 ResultOf(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::kNoProgress:
      return kOpResultUnexpectedEnd;
    case DecodeStatus::kUnsupportedOptions:
    case DecodeStatus::kMemoryLimit:
      return kOpResultUnsupportedMethod;
    default:
      return kOpResultDataError;
  }
}

struct IndexDeleter {
  void operator()(lzma_index* index) const { lzma_index_end(index, nullptr); }
};

}  // namespace

HRESULT DecodeXzFile(InStreamReader& reader, ItemWriter& writer, const EngineOptions& engine,
                     Int32* op_result) {
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBufferSize]);
  for (;;) {
    const UInt64 stream_start = reader.Position();
    DecodeStatus status = DecodeStatus::kOk;
    HRESULT hr = DecodeStreamOnThreads(reader, writer, out.get(), engine, &status);
    if (FAILED(hr))
      return hr;
    if (status == DecodeStatus::kOutOfMemory)
      return E_OUTOFMEMORY;
    if (status == DecodeStatus::kDataError) {
      // liblzma reports a check mismatch as a data error. Decoding the stream again without
      // the check tells them apart: if it then decodes to its end, only the check was wrong.
      hr = reader.SeekTo(stream_start);
      if (FAILED(hr))
        return hr;
      DecodeStatus again = DecodeStatus::kOk;
      StreamOutput discard;
      hr = DecodeStream(reader, discard, out.get(), DecoderOptions(0, true, engine), &again);
      if (FAILED(hr))
        return hr;
      *op_result = again == DecodeStatus::kStreamEnd ? kOpResultCrcError : kOpResultDataError;
      return S_OK;
    }
    if (status != DecodeStatus::kStreamEnd) {
      *op_result = ResultOf(status);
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
