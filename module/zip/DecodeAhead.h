// Decoding ahead of the host: while the host's thread hands one entry to the extract callback,
// worker threads inflate the entries after it into memory.
#ifndef MODULE_ZIP_DECODEAHEAD_H_
#define MODULE_ZIP_DECODEAHEAD_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codecs/Decoder.h"
#include "zip/BufferRecycler.h"
#include "zip/ByteSource.h"
#include "zip/CentralDirectory.h"
#include "zip/EntryData.h"

namespace orvmodule::zip {

// An entry decoded ahead: its bytes (what the streamed path would write) and its result.
struct DecodedEntry {
  const uint8_t* data = nullptr;
  size_t size = 0;
  Int32 op_result = kOpResultOk;
};

// Decodes the small stored and deflated entries of one Extract call ahead of the host. Every
// read of the archive happens on the caller's thread, in large sequential pieces that cover many
// entries; workers only decode memory into memory. Entries that are large, encrypted, of another
// method, or folders are left to the caller's streamed path, as are entries whose read fails
// (the streamed path then meets the failure itself). What the host sees does not change: the
// same bytes and the same operation result for every entry, in its order, on its thread.
//
// Memory: at most the budget given (the engine options' memory_budget_bytes) with the entry in
// the caller's hands: entries in flight (each its span in the archive plus, when deflated, its
// stated size and one byte) up to kMaxBytesAhead or the budget less one read of kReadBytes, an
// eighth of it for buffers kept for reuse (at most kMaxKeptBytes) and kReserveBytes for the
// rest, whichever is less; always at least the entry the caller takes next, so a budget below
// one entry's bound (about 8 MiB) is exceeded by that entry. At most kMaxEntriesAhead entries,
// however small. With no workers, entries are decoded on the caller's thread as it takes them
// and only one read is held.
//
// Threads and memory that are not there: the workers that cannot be started are done without,
// down to none; an entry whose memory cannot be had is left to the caller's streamed path. What
// the host sees is the same either way.
// Thread safety: construction, Take and destruction on one thread; the destructor stops the
// workers and waits for them, so nothing of them outlives it.
class DecodeAhead {
 public:
  static constexpr size_t kMaxEntryBytes = 8 << 20;
  static constexpr size_t kMaxEntriesAhead = 1024;
  // Entries in flight, at most, whatever the budget: the bound the decode-ahead's figures were
  // taken with (bench/files); a larger budget is for the parallel inflate and xz's threads.
  static constexpr size_t kMaxBytesAhead = 64 << 20;
  static constexpr size_t kReadBytes = 4 << 20;
  // Freed buffers kept for reuse, at most.
  static constexpr size_t kMaxKeptBytes = 16 << 20;
  // Of the budget, kept for what is not counted entry by entry: the streamed path's buffers,
  // the workers' inflaters, the slots.
  static constexpr size_t kReserveBytes = 2 << 20;
  // Entries are handed to the workers in groups of this many, or of this many decoded bytes.
  static constexpr size_t kGroupEntries = 16;
  static constexpr size_t kGroupBytes = 1 << 20;

  // Whether `entry` is one this class decodes ahead.
  static bool Decodable(const ZipEntry& entry);

  // `order`: the directory indices that Extract visits, in its order. `data_end`: where entry
  // data ends (the central directory). `workers` may be 0; `memory_budget` is the most held.
  DecodeAhead(ByteSource& source, const CentralDirectory& directory, std::vector<UInt32> order,
              unsigned workers, size_t memory_budget);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // The `position`-th entry of the order (positions are taken in order, each once): true with
  // `*entry` when it was decoded ahead, valid until the next call; false when the caller is to
  // extract it itself. Schedules the entries after it first, so the workers keep busy.
  bool Take(size_t position, DecodedEntry* entry);

 private:
  struct Batch;
  struct Slot;
  class BatchedSource;

  void StartWorkers(unsigned count);
  void RunWorker();
  void Schedule();
  void PostPending();
  void Prepare(Slot& slot);
  void Decode(Slot& slot) noexcept;
  std::unique_ptr<Decoder> AcquireInflater();
  void ReleaseInflater(std::unique_ptr<Decoder> decoder);

  ByteSource& source_;
  const CentralDirectory& directory_;
  const std::vector<UInt32> order_;
  size_t max_bytes_ = kReadBytes;
  // Before everything that holds its buffers: destroyed after them.
  BufferRecycler buffers_;
  std::unique_ptr<BatchedSource> batched_;
  // Slots from the last taken position on; slots_.front() is position first_slot_.
  std::deque<std::unique_ptr<Slot>> slots_;
  size_t first_slot_ = 0;
  size_t bytes_ahead_ = 0;
  size_t stored_ahead_ = 0;
  std::vector<Slot*> pending_;  // decodable slots not yet handed to the workers
  uint64_t pending_bytes_ = 0;

  // Guards the slots' `done`, `caller_waiting_`, the posted groups, `stopping_` and the idle
  // inflaters.
  std::mutex mutex_;
  std::condition_variable done_;
  std::condition_variable work_;
  bool caller_waiting_ = false;
  std::deque<std::vector<Slot*>> groups_;
  std::vector<std::unique_ptr<Decoder>> idle_inflaters_;
  std::atomic<bool> stopping_{false};
  // Joined by the destructor before anything they use goes.
  std::vector<std::thread> workers_;
};

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_DECODEAHEAD_H_
