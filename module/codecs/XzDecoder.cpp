// The xz stream decoder and the meaning of liblzma's results.
#include "codecs/XzDecoder.h"

#include <cstring>

namespace orvmodule {

DecodeStatus StatusOfLzmaResult(lzma_ret result) {
  switch (result) {
    case LZMA_OK:
      return DecodeStatus::kOk;
    case LZMA_STREAM_END:
      return DecodeStatus::kStreamEnd;
    // Input that stops too early under LZMA_FINISH ends up here, not in kDataError.
    case LZMA_BUF_ERROR:
      return DecodeStatus::kNoProgress;
    case LZMA_MEM_ERROR:
      return DecodeStatus::kOutOfMemory;
    case LZMA_MEMLIMIT_ERROR:
      return DecodeStatus::kMemoryLimit;
    case LZMA_OPTIONS_ERROR:
    case LZMA_UNSUPPORTED_CHECK:
      return DecodeStatus::kUnsupportedOptions;
    default:
      return DecodeStatus::kDataError;
  }
}

namespace {

lzma_ret InitDecoder(lzma_stream* stream, const XzDecoder::Options& options) {
  // LZMA_CONCATENATED is not set, so decoding ends after one xz stream, even if another follows.
  const uint32_t flags = options.ignore_check ? LZMA_IGNORE_CHECK : 0;
  // The single-threaded decoder has one limit, so memlimit_threading is unused here.
  if (options.threads == 0)
    return lzma_stream_decoder(stream, options.memlimit_stop, flags);
  lzma_mt mt;
  std::memset(&mt, 0, sizeof(mt));
  mt.flags = flags;
  mt.threads = options.threads;
  mt.timeout = 0;
  // Past this soft limit liblzma uses fewer threads; past memlimit_stop it fails, which becomes
  // kMemoryLimit.
  mt.memlimit_threading = options.memlimit_threading;
  mt.memlimit_stop = options.memlimit_stop;
  return lzma_stream_decoder_mt(stream, &mt);
}

}  // namespace

XzDecoder::XzDecoder(const Options& options)
    : init_status_(StatusOfLzmaResult(InitDecoder(stream_.Get(), options))) {}

DecodeStatus XzDecoder::Decode(const uint8_t* in, size_t in_bytes, bool in_final, size_t* in_used,
                               uint8_t* out, size_t out_bytes, size_t* out_made) {
  *in_used = 0;
  *out_made = 0;
  // A failed init is repeated on every call, with both counts 0, and lzma_code is never reached.
  if (init_status_ != DecodeStatus::kOk)
    return init_status_;
  return stream_.Code(in, in_bytes, in_final, in_used, out, out_bytes, out_made);
}

}  // namespace orvmodule
