// The decode-ahead queue: reads on the caller's thread, inflation on the workers, results
// handed back in order.
#include "zip/DecodeAhead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "system/EngineResources.h"
#include "zip/Crc32.h"
#include "zip/MethodDecoders.h"
#include "zip/ZipFormat.h"

namespace orvmodule::zip {

// One read of the archive, covering the spans of consecutive entries.
struct DecodeAhead::Batch {
  uint64_t begin = 0;
  size_t size = 0;
  RecycledBuffer bytes;
};

// One position of the order.
struct DecodeAhead::Slot {
  UInt32 index = 0;
  bool ahead = false;         // false: the caller extracts the entry itself
  bool needs_decode = false;  // deflated data still to inflate into `output`
  size_t budget = 0;          // bytes counted against the bound while in flight
  size_t stored_budget = 0;   // the part of them that is stored data
  // The entry's data as the archive holds it, kept alive by `batch` or `own_input`.
  std::shared_ptr<Batch> batch;
  RecycledBuffer own_input;
  const uint8_t* input = nullptr;
  size_t input_size = 0;
  bool truncated = false;
  RecycledBuffer output;
  DecodedEntry result;
  bool stream_instead = false;  // decoding could not get its memory: the caller streams it
  bool posted = false;          // handed to the workers (in a group)
  bool done = false;            // guarded by the mutex once posted
};

// The archive through the current batch: reads inside it are served from memory, others go to
// the archive itself, so that finding an entry's data gives what the streamed path finds.
class DecodeAhead::BatchedSource : public ByteSource {
 public:
  BatchedSource(ByteSource& source, BufferRecycler& buffers) : source_(source), buffers_(buffers) {}

  uint64_t Size() const override { return source_.Size(); }
  HRESULT ReadAt(uint64_t offset, void* data, size_t size, size_t* bytes_read) override {
    if (const uint8_t* held = Find(offset, size)) {
      std::memcpy(data, held, size);
      *bytes_read = size;
      return S_OK;
    }
    return source_.ReadAt(offset, data, size, bytes_read);
  }

  // The bytes at `offset` when the batch holds all `size` of them, else null.
  const uint8_t* Find(uint64_t offset, size_t size) const {
    if (!batch_ || offset < batch_->begin || offset - batch_->begin > batch_->size ||
        size > batch_->size - (offset - batch_->begin)) {
      return nullptr;
    }
    return batch_->bytes.data() + (offset - batch_->begin);
  }
  // Makes the batch cover [begin, end) if it does not yet, reading `end` - `begin` bytes or
  // up to kReadBytes, whichever is more. False when the read fails.
  bool Cover(uint64_t begin, uint64_t end) {
    if (Find(begin, static_cast<size_t>(end - begin)) != nullptr)
      return true;
    auto batch = std::make_shared<Batch>();
    const uint64_t left = source_.Size() > begin ? source_.Size() - begin : 0;
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(left, std::max<uint64_t>(end - begin, kReadBytes)));
    batch->begin = begin;
    try {
      batch->bytes = buffers_.Get(want);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (FAILED(source_.ReadAt(begin, batch->bytes.data(), want, &batch->size))) {
      batch_.reset();
      return false;
    }
    batch_ = std::move(batch);
    return true;
  }
  const std::shared_ptr<Batch>& Current() const { return batch_; }

 private:
  ByteSource& source_;
  BufferRecycler& buffers_;
  std::shared_ptr<Batch> batch_;
};

bool DecodeAhead::Decodable(const ZipEntry& entry) {
  return !entry.is_dir && !entry.shares_local_header && (entry.flags & kFlagEncrypted) == 0 &&
         (entry.method == kMethodStored || entry.method == kMethodDeflate) &&
         entry.compressed_bytes <= kMaxEntryBytes / 2 &&
         entry.uncompressed_bytes <= kMaxEntryBytes / 2;
}

DecodeAhead::DecodeAhead(ByteSource& source, const CentralDirectory& directory,
                         std::vector<UInt32> order, unsigned workers, size_t memory_budget)
    : source_(source),
      directory_(directory),
      order_(std::move(order)),
      buffers_(std::min(kMaxKeptBytes, memory_budget / 8)),
      batched_(std::make_unique<BatchedSource>(source, buffers_)) {
  try {
    // Each worker holds at most one inflater, so returning one never allocates.
    idle_inflaters_.reserve(workers + 1);
    workers_.reserve(workers);
  } catch (const std::bad_alloc&) {
    workers = 0;
  }
  StartWorkers(workers);
  // Without workers nothing is gained by holding more than one read's entries.
  const size_t fixed = kReadBytes + std::min(kMaxKeptBytes, memory_budget / 8) + kReserveBytes;
  if (!workers_.empty())
    max_bytes_ = std::min(kMaxBytesAhead, memory_budget > fixed ? memory_budget - fixed : 0);
}

DecodeAhead::~DecodeAhead() {
  // Queued work is dropped, running work finishes; then the workers are joined.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

void DecodeAhead::StartWorkers(unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    try {
      // Reserved: the push never allocates, so no started thread is left unowned.
      workers_.push_back(StartEngineThread([this] { RunWorker(); }));
    } catch (const std::system_error&) {
      return;  // the system has no more threads for us: the ones started do the work
    } catch (const std::bad_alloc&) {
      return;
    }
  }
}

void DecodeAhead::RunWorker() {
  for (;;) {
    std::vector<Slot*> group;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !groups_.empty(); });
      if (stopping_)
        return;
      group = std::move(groups_.front());
      groups_.pop_front();
    }
    for (Slot* slot : group) {
      if (!stopping_)
        Decode(*slot);
      std::lock_guard<std::mutex> lock(mutex_);
      slot->done = true;
      if (caller_waiting_)
        done_.notify_one();
    }
  }
}

bool DecodeAhead::Take(size_t position, DecodedEntry* entry) {
  // The slot before `position` was the caller's last: its memory goes now.
  while (first_slot_ < position && !slots_.empty()) {
    bytes_ahead_ -= slots_.front()->budget;
    stored_ahead_ -= slots_.front()->stored_budget;
    slots_.pop_front();
    ++first_slot_;
  }
  first_slot_ = position;
  try {
    Schedule();
  } catch (const std::bad_alloc&) {
    // Fewer entries ahead; those without a slot are streamed.
  }
  if (slots_.empty() || !slots_.front()->ahead)
    return false;
  Slot& slot = *slots_.front();
  if (slot.needs_decode) {
    if (!slot.posted)
      PostPending();
    if (slot.posted) {
      std::unique_lock<std::mutex> lock(mutex_);
      caller_waiting_ = true;
      done_.wait(lock, [&slot] { return slot.done; });
      caller_waiting_ = false;
    } else {
      // No workers, or its group could not be queued: decoded here, and never by a worker.
      pending_.erase(std::remove(pending_.begin(), pending_.end(), &slot), pending_.end());
      Decode(slot);
    }
    if (slot.stream_instead)
      return false;
  }
  *entry = slot.result;
  return true;
}

void DecodeAhead::Schedule() {
  while (first_slot_ + slots_.size() < order_.size() && slots_.size() < kMaxEntriesAhead) {
    const UInt32 index = order_[first_slot_ + slots_.size()];
    const ZipEntry& entry = directory_.entries[index];
    const bool decodable = Decodable(entry);
    // Never more than the bound, but always the entry the caller takes next.
    const size_t budget =
        decodable ? entry.compressed_bytes + kLocalHeaderBytes + 2 * 0xFFFF +
                        (entry.method == kMethodDeflate ? entry.uncompressed_bytes + 1 : 0)
                  : 0;
    // Stored entries gain nothing from being read far ahead (there is nothing to decode), and
    // their bytes would leave the caches before the host writes them.
    const size_t stored_budget = decodable && entry.method == kMethodStored ? budget : 0;
    if (!slots_.empty() && (bytes_ahead_ + budget > max_bytes_ ||
                            (stored_budget > 0 && stored_ahead_ + stored_budget > kReadBytes))) {
      return;
    }
    slots_.push_back(std::make_unique<Slot>());
    Slot* const added = slots_.back().get();
    added->index = index;
    if (decodable) {
      added->budget = budget;
      added->stored_budget = stored_budget;
      bytes_ahead_ += budget;
      stored_ahead_ += stored_budget;
      Prepare(*added);
    }
    if (added->needs_decode && !workers_.empty()) {
      // Entries go to the workers in groups: one wake-up of a worker per entry would cost the
      // caller's thread more than small entries take to decode.
      pending_.push_back(added);
      pending_bytes_ += directory_.entries[added->index].uncompressed_bytes;
      if (pending_.size() >= kGroupEntries || pending_bytes_ >= kGroupBytes)
        PostPending();
    }
  }
}

void DecodeAhead::PostPending() {
  if (pending_.empty())
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      groups_.push_back(std::move(pending_));
    } catch (const std::bad_alloc&) {
      return;  // left unposted: the caller decodes each as it takes it
    }
    for (Slot* slot : groups_.back())
      slot->posted = true;
  }
  work_.notify_one();
  pending_.clear();
  pending_bytes_ = 0;
}

void DecodeAhead::Prepare(Slot& slot) {
  const ZipEntry& entry = directory_.entries[slot.index];
  const uint64_t shift = directory_.offset_shift;
  const uint64_t data_end = directory_.directory_start;
  // The entry's span runs to the next local header (or the directory); a read covers it and,
  // while it lasts, the spans that follow it.
  const uint64_t span_begin = entry.local_header_offset + shift;
  uint64_t span_end = entry.has_next_local_header ? entry.next_local_header + shift : data_end;
  span_end =
      std::clamp<uint64_t>(span_end, span_begin + kLocalHeaderBytes, span_begin + kMaxEntryBytes);
  if (span_begin > UINT64_MAX - kMaxEntryBytes || !batched_->Cover(span_begin, span_end))
    return;

  EntryData data;
  Int32 op_result = kOpResultOk;
  if (FAILED(LocateEntryData(*batched_, shift, entry, &data, &op_result)))
    return;
  slot.ahead = true;
  if (op_result == kOpResultOk && entry.method == kMethodStored &&
      data.packed != entry.uncompressed_bytes) {
    op_result = kOpResultHeadersError;
  }
  if (op_result != kOpResultOk) {
    slot.result.op_result = op_result;
    return;
  }
  // Only the entry's own region is read: data that would run into the directory (or past the
  // source) belongs to a truncated archive.
  const uint64_t available = BytesBefore(source_, data_end, data.position);
  const size_t wanted = static_cast<size_t>(std::min(data.packed, available));
  slot.input = batched_->Find(data.position, wanted);
  if (slot.input != nullptr) {
    slot.batch = batched_->Current();
    slot.input_size = wanted;
  } else {
    // Data away from its header (an unusual layout): read for this entry alone.
    try {
      slot.own_input = buffers_.Get(wanted);
    } catch (const std::bad_alloc&) {
      slot.ahead = false;
      return;
    }
    if (FAILED(source_.ReadAt(data.position, slot.own_input.data(), wanted, &slot.input_size))) {
      slot.ahead = false;
      return;
    }
    slot.input = slot.own_input.data();
  }
  slot.truncated = available < data.packed || slot.input_size < wanted;

  if (entry.method == kMethodStored) {
    // Handed to the host from where the read put it; only its CRC is computed.
    DataOutcome outcome;
    outcome.end = DataEnd::kStreamEnd;
    outcome.produced = slot.input_size;
    outcome.crc = Crc32Update(0, slot.input, slot.input_size);
    slot.result = {slot.input, slot.input_size, DataResult(outcome, slot.truncated, entry)};
    return;
  }
  slot.needs_decode = true;
}

void DecodeAhead::Decode(Slot& slot) noexcept {
  const ZipEntry& entry = directory_.entries[slot.index];
  std::unique_ptr<Decoder> decoder;
  try {
    slot.output = buffers_.Get(static_cast<size_t>(entry.uncompressed_bytes) + 1);
    decoder = AcquireInflater();
  } catch (const std::bad_alloc&) {
  }
  if (!slot.output || !decoder) {
    slot.stream_instead = true;
    return;
  }
  DataOutcome outcome;
  DecodeInMemory(*decoder, slot.input, slot.input_size, entry.uncompressed_bytes,
                 slot.output.data(), &outcome);
  ReleaseInflater(std::move(decoder));
  slot.result = {slot.output.data(), static_cast<size_t>(outcome.produced),
                 DataResult(outcome, slot.truncated, entry)};
}

std::unique_ptr<Decoder> DecodeAhead::AcquireInflater() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!idle_inflaters_.empty()) {
      std::unique_ptr<Decoder> decoder = std::move(idle_inflaters_.back());
      idle_inflaters_.pop_back();
      if (decoder->Reset())
        return decoder;
    }
  }
  return CreateDecoder(kMethodDeflate, 0);
}

void DecodeAhead::ReleaseInflater(std::unique_ptr<Decoder> decoder) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_inflaters_.push_back(std::move(decoder));
}

}  // namespace orvmodule::zip
