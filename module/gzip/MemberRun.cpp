// The batches of BGZF members: parsed from the input, inflated on the workers, written in order.
#include "gzip/MemberRun.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <new>

#include "codecs/InflateDecoder.h"

namespace orvmodule::gzip {

namespace {

// A plain BGZF header: ID1 ID2 CM, FLG with only FEXTRA, MTIME XFL OS, XLEN 6, "BC", 2, BSIZE.
constexpr size_t kHeaderSize = 18;
constexpr size_t kTrailerSize = 8;
constexpr size_t kBatchInput = 4 << 20;
constexpr size_t kMaxBatchMembers = 1024;
// With one worker the caller's thread only waits for it: the one-thread loop is as fast
// (bench, taskset -c 0-1).
constexpr unsigned kMinWorkers = 2;
// BGZF members inflate to at most 64 KiB; one that states more is left to the caller's loop.
constexpr uint32_t kMaxMemberOutput = 64 << 10;

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The whole member's size when `data` (`size` bytes) starts with a plain BGZF header, else 0.
size_t PlainMemberSize(const uint8_t* data, size_t size) {
  static const uint8_t kFixed[4] = {0x1F, 0x8B, 0x08, 0x04};
  if (size < kHeaderSize || std::memcmp(data, kFixed, 4) != 0 || data[10] != 6 || data[11] != 0 ||
      data[12] != 'B' || data[13] != 'C' || data[14] != 2 || data[15] != 0)
    return 0;
  const size_t member = (data[16] | (data[17] << 8)) + size_t{1};
  return member >= kHeaderSize + kTrailerSize ? member : 0;
}

}  // namespace

struct MemberRun::Member {
  size_t offset = 0;  // in the batch's input
  size_t size = 0;
  std::vector<uint8_t> output;
  bool ok = false;
  std::future<void> task;
};

namespace {

// Inflates one member on a worker and checks it against its trailer.
void InflateMember(const uint8_t* member, size_t size, std::vector<uint8_t>* output, bool* ok) {
  thread_local std::unique_ptr<InflateDecoder> decoder;
  *ok = false;
  try {
    if (!decoder)
      decoder = std::make_unique<InflateDecoder>(InflateDecoder::Format::kRawDeflate);
    decoder->Reset();
    const uint8_t* trailer = member + size - kTrailerSize;
    const uint32_t expected_size = Le32(trailer + 4);
    if (expected_size > kMaxMemberOutput)
      return;
    // One byte of room more than stated tells a member that inflates to more.
    output->resize(expected_size + 1);
    const uint8_t* deflate = member + kHeaderSize;
    const size_t deflate_size = size - kHeaderSize - kTrailerSize;
    size_t used = 0;
    size_t made = 0;
    const DecodeStatus status =
        decoder->Decode(deflate, deflate_size, true, &used, output->data(), output->size(), &made);
    if (status != DecodeStatus::kStreamEnd || made != expected_size)
      return;
    output->resize(made);
    *ok = crc32_gzip_refl(0, output->data(), made) == Le32(trailer);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

MemberRun::MemberRun(const EngineOptions& options) : options_(options) {}

MemberRun::~MemberRun() {
  for (Member& member : members_)
    if (member.task.valid())
      member.task.wait();
}

bool MemberRun::Ready() {
  if (refused_)
    return false;
  if (pool_ == nullptr) {
    try {
      if (options_.workers >= kMinWorkers)
        pool_ = std::make_unique<WorkerPool>(options_.workers);
    } catch (const std::bad_alloc&) {
    }
    if (pool_ == nullptr || pool_->Size() < kMinWorkers) {
      refused_ = true;
      pool_.reset();
      return false;
    }
  }
  return true;
}

HRESULT MemberRun::Decode(InStreamReader& reader, ItemWriter& writer, uint64_t* members) {
  *members = 0;
  if (refused_)
    return S_OK;
  for (;;) {
    // Nothing is read ahead, and no thread started, unless a plain BGZF member follows.
    bool enough = false;
    HRESULT hr = reader.Ensure(kHeaderSize, &enough);
    if (FAILED(hr) || !enough || PlainMemberSize(reader.Data(), reader.Available()) == 0 ||
        !Ready())
      return hr;
    // A batch: the whole members that follow, up to kBatchInput bytes.
    const UInt64 start = reader.Position();
    size_t got = 0;
    try {
      input_.resize(kBatchInput);
    } catch (const std::bad_alloc&) {
      return S_OK;
    }
    hr = reader.Read(input_.data(), input_.size(), &got);
    if (FAILED(hr))
      return hr;
    size_t count = 0;
    for (size_t at = 0; at < got && count < kMaxBatchMembers; ++count) {
      const size_t size = PlainMemberSize(input_.data() + at, got - at);
      if (size == 0 || size > got - at)
        break;
      if (count == members_.size())
        members_.emplace_back();
      Member& member = members_[count];
      member.offset = at;
      member.size = size;
      at += size;
    }
    for (size_t i = 0; i < count; ++i) {
      Member* member = &members_[i];
      const uint8_t* data = input_.data() + member->offset;
      member->task = pool_->Submit(
          [data, member] { InflateMember(data, member->size, &member->output, &member->ok); });
    }
    // In order, up to the first member that does not check.
    size_t done = 0;
    size_t end = 0;
    for (; done < count; ++done) {
      Member& member = members_[done];
      member.task.wait();
      if (!member.ok)
        break;
      hr = writer.Write(member.output.data(), member.output.size());
      if (FAILED(hr))
        break;
      end = member.offset + member.size;
    }
    for (size_t i = done; i < count; ++i)
      members_[i].task.wait();
    if (FAILED(hr))
      return hr;
    *members += done;
    hr = reader.SeekTo(start + end);
    if (FAILED(hr))
      return hr;
    hr = writer.ReportProgress(reader.Position());
    if (FAILED(hr) || done < count || count == 0 || end + kHeaderSize > got)
      return hr;
  }
}

}  // namespace orvmodule::gzip
