// The parallel member decoding over the handler's reader and writer, and its choice per member.
#include "gzip/ParallelMember.h"

#include <algorithm>
#include <cstdint>

namespace orvmodule::gzip {

namespace {

constexpr size_t kProbeInput = 1 << 20;
constexpr size_t kProbeOutput = 4 << 20;
constexpr uint64_t kInflatesFar = 8;
// Output within 1/16 of the input: stored blocks, or data that hardly compressed.
constexpr uint64_t kInflatesLittle = 16;

uint32_t LittleEndian32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

HRESULT ParallelMembers::Probe(InStreamReader& reader, ProbeResult* result) {
  *result = ProbeResult::kParallel;
  if (!probe_) {
    probe_ = std::make_unique<InflateDecoder>(InflateDecoder::Format::kRawDeflate);
    probe_in_.reset(new uint8_t[kProbeInput]);
    probe_out_.reset(new uint8_t[kProbeOutput]);
  }
  probe_->Reset();
  const UInt64 base = reader.Position();
  const size_t want = std::min(kProbeInput, options_.parallel_inflate_chunk_bytes);
  size_t got = 0;
  HRESULT hr = reader.Read(probe_in_.get(), want, &got);
  if (FAILED(hr))
    return hr;
  size_t used = 0;
  uint64_t output = 0;
  while (used < got) {
    // Data that inflates more than the parallel inflate's cap (8 to 1) would stop it at its first
    // chunk: ISA-L alone is faster there.
    if (output > kInflatesFar * got) {
      *result = ProbeResult::kInflatesFar;
      break;
    }
    size_t step_used = 0;
    size_t made = 0;
    const DecodeStatus status = probe_->Decode(probe_in_.get() + used, got - used, true, &step_used,
                                               probe_out_.get(), kProbeOutput, &made);
    used += step_used;
    output += made;
    if (status == DecodeStatus::kOk && output > kInflatesFar * used) {
      *result = ProbeResult::kInflatesFar;
      break;
    }
    if (status != DecodeStatus::kOk) {
      // The end, or damage: either way the one-thread decoder is as fast.
      *result = ProbeResult::kEnds;
      break;
    }
    if (step_used == 0 && made == 0)
      break;
  }
  // Stored blocks (data that did not compress) are copied by ISA-L at memory speed, faster than
  // the parallel inflate can find and prove their starts.
  if (*result == ProbeResult::kParallel && used == got && output < used + used / kInflatesLittle)
    *result = ProbeResult::kInflatesLittle;
  return reader.SeekTo(base);
}

void ParallelMembers::MemberEnded(uint64_t position) {
  if (position - member_start_ < options_.parallel_inflate_min_bytes)
    small_member_seen_ = true;
}

HRESULT ParallelMembers::Decode(InStreamReader& reader, ItemWriter& writer, InflateDecoder& decoder,
                                const GzipHeader& header, uint64_t* produced,
                                ParallelMemberEnd* end) {
  decoder.Reset();
  *produced = 0;
  *end = ParallelMemberEnd::kResumed;
  const UInt64 base = reader.Position();
  member_start_ = base;
  if (header.member_size != 0) {
    if (!parallel_.Worthwhile(header.member_size))
      return S_OK;
  } else {
    UInt64 stream_size = 0;
    HRESULT hr = reader.GetStreamSize(&stream_size);
    if (FAILED(hr))
      return hr;
    // The member's compressed size is not known before its end; what follows it in the file
    // counts too, as it usually is little.
    if (small_member_seen_ || stream_size < base || !parallel_.Worthwhile(stream_size - base))
      return S_OK;
    ProbeResult probe = ProbeResult::kParallel;
    hr = Probe(reader, &probe);
    if (FAILED(hr))
      return hr;
    if (probe == ProbeResult::kEnds)
      small_member_seen_ = true;
    if (probe != ProbeResult::kParallel)
      return S_OK;
  }

  HRESULT failure = S_OK;
  ParallelDeflateIo io;
  io.read = [&](uint8_t* data, size_t size, size_t* read) {
    failure = reader.Read(data, size, read);
    if (SUCCEEDED(failure))
      failure = writer.ReportProgress(reader.Position());
    return SUCCEEDED(failure);
  };
  io.seek = [&](uint64_t offset) {
    failure = reader.SeekTo(base + offset);
    return SUCCEEDED(failure);
  };
  io.write = [&](const uint8_t* data, size_t size) {
    failure = writer.Write(data, size);
    return SUCCEEDED(failure);
  };
  ParallelDeflateResult result;
  if (!parallel_.Decode(io, decoder, &result))
    return FAILED(failure) ? failure : E_FAIL;
  *produced = result.size;
  if (!result.finished)
    return S_OK;
  MemberEnded(reader.Position());
  // The trailer follows the final block at the next byte: CRC-32 and size modulo 2^32, checked
  // as the one-thread loop checks them.
  uint8_t trailer[8];
  size_t read = 0;
  HRESULT hr = reader.Read(trailer, sizeof trailer, &read);
  if (FAILED(hr))
    return hr;
  if (read < sizeof trailer) {
    *end = ParallelMemberEnd::kTruncated;
    return S_OK;
  }
  if (LittleEndian32(trailer) != result.crc)
    *end = ParallelMemberEnd::kCrcError;
  else if (LittleEndian32(trailer + 4) != static_cast<uint32_t>(result.size))
    *end = ParallelMemberEnd::kDataError;
  else
    *end = ParallelMemberEnd::kOk;
  return S_OK;
}

}  // namespace orvmodule::gzip
