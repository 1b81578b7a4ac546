// The chunk pipeline of the parallel inflate: read ahead, decode on workers, join in order.
#include "parallel/ParallelInflate.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <new>

#include "parallel/Crc32Combine.h"
#include "parallel/MarkerInflate.h"

namespace orvmodule {

namespace {

constexpr size_t kPadding = kInputPadding;
// Each chunk's decoding may run this far into the following input, to the next block start
// (usual blocks are far shorter: zlib's a few tens of KiB).
constexpr size_t kLookahead = 1 << 20;
constexpr size_t kOutputCapFactor = 8;
// Room past the output cap for the block that crosses it (usual blocks give far less).
constexpr size_t kOutputRoom = 1 << 20;
constexpr size_t kWriteSize = 4 << 20;
// A segment of input holds this many chunks' spans, so that the part copied from one to the
// next (at most a span) is small beside what is read into it.
constexpr size_t kSegmentChunks = 8;
constexpr size_t kMinSegmentSize = 1 << 20;

// Output per chunk below which a chunk's memory is not estimated (data that compresses 2 to 1).
constexpr size_t kMinRatio = 2;
// What a chunk's buffers take beyond their bytes: huge pages are mapped 2 MiB at a time.
constexpr size_t kHugePageRounding = 4 << 20;

// Input read ahead, in pieces far larger than a chunk that the chunks read in place. Each piece
// begins with the part of the one before that the chunks after it need, so that every chunk's
// input lies in one piece.
struct Segment {
  RawBuffer<uint8_t> data;  // `size` bytes, then kPadding zero bytes
  uint64_t begin = 0;       // offset of data[0] in the stream
  size_t size = 0;
};

struct Chunk {
  // This chunk, then the lookahead: `size` bytes in `segment` from `input`, and after them at
  // least kPadding bytes (more input, or the segment's zero padding where the input ends).
  std::shared_ptr<Segment> segment;
  const uint8_t* input = nullptr;
  size_t size = 0;
  uint64_t begin_byte = 0;  // offset of input[0] in the stream
  size_t own_bytes = 0;     // this chunk's length
  bool first = false;
  bool last = false;  // the input holds nothing after `input`
  // Filled by the decoding task.
  MarkedOutput output;
  bool found = false;
  uint64_t start_bit = 0;  // in the stream
  uint64_t end_bit = 0;    // in the stream
  ChunkEnd end = ChunkEnd::kDataError;
  // Set when the chunk is joined: the 32 KiB before its output (known bytes at the end), then
  // filled by the resolving task: the symbols as bytes and the CRC-32 of the whole output.
  RawBuffer<uint8_t> window;
  RawBuffer<uint8_t> resolved;
  uint32_t crc = 0;
  // A task's allocation was refused; the caller's thread takes that up.
  bool out_of_memory = false;
};

void DecodeChunkOrThrow(Chunk& chunk, size_t output_cap, const std::atomic<bool>& cancel,
                        bool fixed_everywhere) {
  // Room for the most a chunk produces, taken once per chunk buffer and kept: pages are only
  // mapped as the decoding reaches them.
  const size_t room = output_cap + kOutputRoom;
  chunk.output.symbols.reserve(room);
  chunk.output.bytes.reserve(room + kDeflateWindowSize);
  chunk.resolved.reserve(room);
  ChunkRequest request;
  request.data = chunk.input;
  request.size = chunk.size;
  request.stop_bit = static_cast<uint64_t>(chunk.own_bytes) * 8;
  request.at_stream_start = chunk.first;
  request.input_ends_here = chunk.last;
  request.output_cap = output_cap;
  request.output_limit = room;
  request.cancel = &cancel;
  if (fixed_everywhere)
    request.fixed_search_bits = UINT64_MAX;
  uint64_t start = 0;
  uint64_t end = 0;
  if (chunk.first) {
    chunk.found = true;
    chunk.end = InflateMarked(request, &chunk.output, &end);
  } else {
    chunk.found =
        FindAndInflate(request, 0, request.stop_bit, &chunk.output, &start, &end, &chunk.end);
  }
  chunk.start_bit = chunk.begin_byte * 8 + start;
  chunk.end_bit = chunk.begin_byte * 8 + end;
}

// Tasks must not throw: a refused allocation is marked on the chunk.
void DecodeChunk(Chunk& chunk, size_t output_cap, const std::atomic<bool>& cancel,
                 bool fixed_everywhere) {
  try {
    DecodeChunkOrThrow(chunk, output_cap, cancel, fixed_everywhere);
  } catch (const std::bad_alloc&) {
    chunk.found = false;
    chunk.out_of_memory = true;
  }
}

// Turns the chunk's symbols into bytes through its window and sums the CRC-32 of its output.
void ResolveChunkOrThrow(Chunk& chunk) {
  const MarkedOutput& out = chunk.output;
  const size_t count = out.symbols.size();
  chunk.resolved.resize(count);
  const uint16_t* symbols = out.symbols.data();
  const uint8_t* window = chunk.window.data();
  uint8_t* bytes = chunk.resolved.data();
  auto resolve = [window](uint16_t symbol) {
    return symbol < 256 ? static_cast<uint8_t>(symbol) : window[symbol - kMarkerBase];
  };
  // Runs without a marker, the most of the output, are narrowed in vector registers.
  constexpr size_t kRun = 32;
  size_t i = 0;
  for (; i + kRun <= count; i += kRun) {
    uint16_t any = 0;
    for (size_t j = 0; j < kRun; ++j)
      any |= symbols[i + j];
    if (any < 256) {
      for (size_t j = 0; j < kRun; ++j)
        bytes[i + j] = static_cast<uint8_t>(symbols[i + j]);
    } else {
      for (size_t j = 0; j < kRun; ++j)
        bytes[i + j] = resolve(symbols[i + j]);
    }
  }
  for (; i < count; ++i)
    bytes[i] = resolve(symbols[i]);
  uint32_t crc = crc32_gzip_refl(0, bytes, count);
  crc = crc32_gzip_refl(crc, out.bytes.data() + out.history, out.bytes.size() - out.history);
  chunk.crc = crc;
}

void ResolveChunk(Chunk& chunk) {
  try {
    ResolveChunkOrThrow(chunk);
  } catch (const std::bad_alloc&) {
    chunk.out_of_memory = true;
  }
}

uint32_t BitsAt(const uint8_t* data, uint64_t bit, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value |= ((data[(bit + i) >> 3] >> ((bit + i) & 7)) & 1u) << i;
  return value;
}

// Whether decoding from `bit` is the chunk's decoding: it started there, or at another header of
// the same stored block (a stored block's data starts at the byte after its 3 header bits, so
// the bits of padding before may also be read as the header).
bool StartsAt(const Chunk& chunk, uint64_t bit) {
  if (chunk.start_bit == bit)
    return true;
  const uint64_t base = chunk.begin_byte * 8;
  if (bit < base || chunk.start_bit < base)
    return false;
  const uint64_t found = chunk.start_bit - base;
  const uint64_t wanted = bit - base;
  const uint32_t found_header = BitsAt(chunk.input, found, 3);
  const uint32_t wanted_header = BitsAt(chunk.input, wanted, 3);
  const uint64_t found_data = (found + 3 + 7) / 8;
  const uint64_t wanted_data = (wanted + 3 + 7) / 8;
  return (found_header >> 1) == 0 && found_header == wanted_header && found_data == wanted_data;
}

// The last 32 KiB of the output up to and including the chunk's, from the window before it
// (`window`, 32 KiB with `known` bytes at its end) and the chunk's output.
void NextWindow(const MarkedOutput& out, const uint8_t* window, size_t known,
                std::vector<uint8_t>* next) {
  const size_t symbol_count = out.symbols.size();
  const size_t byte_count = out.bytes.size() - out.history;
  const size_t keep = std::min(kDeflateWindowSize, known + symbol_count + byte_count);
  next->resize(keep);
  uint8_t* end = next->data() + keep;
  const size_t from_bytes = std::min(keep, byte_count);
  end -= from_bytes;
  if (from_bytes > 0)
    std::memcpy(end, out.bytes.data() + out.bytes.size() - from_bytes, from_bytes);
  const size_t from_symbols = std::min(keep - from_bytes, symbol_count);
  const uint16_t* symbols = out.symbols.data() + symbol_count - from_symbols;
  end -= from_symbols;
  for (size_t i = 0; i < from_symbols; ++i)
    end[i] = symbols[i] < 256 ? static_cast<uint8_t>(symbols[i]) : window[symbols[i] - kMarkerBase];
  const size_t from_window = keep - from_bytes - from_symbols;
  if (from_window > 0)
    std::memcpy(next->data(), window + kDeflateWindowSize - from_window, from_window);
}

class Pipeline {
 public:
  Pipeline(WorkerPool& pool, const ParallelInflateSettings& settings, const ParallelInflateIo& io)
      : pool_(pool),
        chunk_size_(settings.chunk_size),
        memory_budget_(settings.memory_budget),
        io_(io) {}
  // No worker may still touch a chunk once the pipeline goes, even when a callback threw.
  ~Pipeline() { CancelAndWait(); }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  bool Run(ParallelInflateEnd* end) {
    try {
      return RunChunks(end);
    } catch (const std::bad_alloc&) {
      // Memory refused on the way: the one-thread decoder takes the stream over.
      CancelAndWait();
      return Stop(0, /*restart=*/true, end);
    }
  }

 private:
  // The outcome of taking the oldest chunk in flight.
  enum class Step { kGoOn, kStop, kRestart, kFinal, kFailed };

  bool RunChunks(ParallelInflateEnd* end) {
    for (;;) {
      if (!FillPipeline() || !WriteResolved())
        return false;
      if (decoding_.empty()) {
        // All in flight were joined (and maybe written just now): more are posted while input
        // remains.
        if (!joined_.empty()) {
          if (!WriteFront())
            return false;
          continue;
        }
        if (InputLeft())
          continue;
        // No input left before the final block: a truncated stream.
        return Stop(expected_, /*restart=*/true, end);
      }
      const Step step = TakeOldest();
      if (step != Step::kGoOn)
        return End(step, end);
    }
  }

  // Writes whatever is resolved already, so that output leaves while the workers decode.
  bool WriteResolved() {
    while (!joined_.empty() && IsReady(joined_.front()->task))
      if (!WriteFront())
        return false;
    return true;
  }

  // Where the parallel part ends after a step that does not go on; false when it failed.
  bool End(Step step, ParallelInflateEnd* end) {
    if (step == Step::kFailed)
      return false;
    if (step != Step::kFinal)
      return Stop(expected_, /*restart=*/step == Step::kRestart, end);
    end->final_block = true;
    end->bit = expected_;
    end->crc = crc_;
    end->size = size_;
    return true;
  }

  // Waits for the oldest chunk in decoding, proves its start against the end of the one before
  // (decoding it again here when that fails) and joins it, or says why the parallel part ends.
  Step TakeOldest() {
    Posted& posted = *decoding_.front();
    posted.task.wait();
    Chunk& chunk = *posted.chunk;
    if (chunk.out_of_memory)
      throw std::bad_alloc();
    // A block longer than a chunk: the previous chunk's decoding ran past this whole chunk.
    if (expected_ >= (chunk.begin_byte + chunk.own_bytes) * 8) {
      Recycle(decoding_);
      return Step::kGoOn;
    }
    if (!StartAtExpected(chunk))
      return Step::kFailed;
    if (!Usable(chunk))
      return WriteAll() ? Unusable(chunk) : Step::kFailed;
    return JoinOldest();
  }

  // Makes the chunk's output start at `expected_`: the blocks before the start its search found
  // are decoded here, or else the chunk again from `expected_`. False when handing over failed.
  bool StartAtExpected(Chunk& chunk) {
    if (chunk.found && expected_ < chunk.start_bit && !StartsAt(chunk, expected_)) {
      // The chunk may start a block later than the previous one ended (a fixed-Huffman
      // block's search does so): the blocks between are decoded here.
      if (!FillGap(chunk))
        return false;
    }
    if (!chunk.found || !StartsAt(chunk, expected_)) {
      // A stream whose chunks begin in fixed-Huffman blocks (some encoders write nothing
      // else): the chunks posted from now on look for them everywhere, which costs far less
      // than decoding each chunk again here.
      const uint64_t at = expected_ - chunk.begin_byte * 8;
      if (BitsAt(chunk.input, at + 1, 2) == 1)
        fixed_everywhere_ = true;
      Redo(chunk, expected_);
    }
    return true;
  }

  // Joins the oldest chunk in decoding (usable, from `expected_`) and posts its resolving; at
  // the output cap or the final block, hands everything over and ends.
  Step JoinOldest() {
    Posted& posted = *decoding_.front();
    Chunk& chunk = *posted.chunk;
    Join(chunk);
    expected_ = chunk.end_bit;
    input_joined_ += chunk.own_bytes;
    output_joined_ += chunk.output.OutputSize();
    Chunk* raw = &chunk;
    posted.task = pool_.Submit([raw] { ResolveChunk(*raw); });
    joined_.push_back(std::move(decoding_.front()));
    decoding_.pop_front();
    if (last_end_ == ChunkEnd::kOutputCap) {
      // Data that inflates more than the cap (runs of zeros in a disk image): the marker decoder
      // gains nothing there, ISA-L goes on from the block start where the chunk stopped.
      return WriteAll() ? Step::kStop : Step::kFailed;
    }
    if (last_end_ != ChunkEnd::kFinal)
      return Step::kGoOn;
    return WriteAll() && (flushed_ || Flush()) ? Step::kFinal : Step::kFailed;
  }

  // Why a chunk decoded from the true boundary cannot be joined: damaged data, or the input's
  // end inside a block (truncated data); else a block too long to hold or to reach the next
  // block start within the lookahead (left to the one-thread decoder from here).
  static Step Unusable(const Chunk& chunk) {
    const bool damaged =
        chunk.end == ChunkEnd::kDataError || (chunk.end == ChunkEnd::kInputEnd && chunk.last);
    return damaged ? Step::kRestart : Step::kStop;
  }

  void CancelAndWait() {
    cancel_.store(true);
    for (auto* list : {&decoding_, &joined_})
      for (auto& posted : *list)
        if (posted->task.valid())
          posted->task.wait();
  }

  struct Posted {
    std::unique_ptr<Chunk> chunk;
    std::future<void> task;  // the last task posted for the chunk
  };
  using PostedList = std::deque<std::unique_ptr<Posted>>;

  static bool IsReady(const std::future<void>& task) {
    return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  // Whether the chunk's output can be joined: it ended at a block start, and its markers name
  // only window bytes that are known.
  bool Usable(const Chunk& chunk) const {
    return (chunk.end == ChunkEnd::kBoundary || chunk.end == ChunkEnd::kFinal ||
            chunk.end == ChunkEnd::kOutputCap) &&
           chunk.output.lowest_marker + window_.size() >= kDeflateWindowSize;
  }

  // The one sequential step: the window before the chunk goes with it, and the window after it
  // is resolved from the chunk's last 32 KiB.
  void Join(Chunk& chunk) {
    chunk.window.resize(kDeflateWindowSize);
    uint8_t* window = chunk.window.data();
    std::memset(window, 0, kDeflateWindowSize - window_.size());
    if (!window_.empty())
      std::memcpy(window + kDeflateWindowSize - window_.size(), window_.data(), window_.size());
    NextWindow(chunk.output, window, window_.size(), &window_);
    last_end_ = chunk.end;
  }

  // Decodes the blocks from `expected_` to the chunk's start and hands them over, moving
  // `expected_` on to the chunk's start, when they end exactly there and are usable; else
  // leaves it (the chunk is then decoded again). False when writing failed.
  bool FillGap(const Chunk& chunk) {
    const uint64_t base = chunk.begin_byte * 8;
    ChunkRequest request;
    request.data = chunk.input;
    request.size = chunk.size;
    request.start_bit = expected_ - base;
    request.stop_bit = chunk.start_bit - base;
    request.at_stream_start = expected_ == 0;
    request.output_cap = chunk_size_ * kOutputCapFactor;
    request.output_limit = request.output_cap + kOutputRoom;
    uint64_t end = 0;
    gap_.end = InflateMarked(request, &gap_.output, &end);
    if (gap_.end != ChunkEnd::kBoundary || base + end != chunk.start_bit || !Usable(gap_))
      return true;
    if (!WriteAll())
      return false;
    Join(gap_);
    ResolveChunk(gap_);
    if (!Write(gap_))
      return false;
    expected_ = chunk.start_bit;
    return true;
  }

  // Decodes the chunk again, here, from the true boundary that its search missed (the window is
  // known by now, yet the markers do as well as bytes).
  void Redo(Chunk& chunk, uint64_t bit) {
    ChunkRequest request;
    request.data = chunk.input;
    request.size = chunk.size;
    request.start_bit = bit - chunk.begin_byte * 8;
    request.stop_bit = static_cast<uint64_t>(chunk.own_bytes) * 8;
    // Only a decoding from the stream's first bit has no window before it.
    request.at_stream_start = bit == 0;
    request.output_cap = chunk_size_ * kOutputCapFactor;
    request.output_limit = request.output_cap + kOutputRoom;
    uint64_t end = 0;
    chunk.end = InflateMarked(request, &chunk.output, &end);
    chunk.found = true;
    chunk.start_bit = bit;
    chunk.end_bit = chunk.begin_byte * 8 + end;
  }

  // Hands the oldest joined chunk's bytes over, once resolved.
  bool WriteFront() {
    Posted& posted = *joined_.front();
    posted.task.wait();
    if (!Write(*posted.chunk))
      return false;
    Recycle(joined_);
    return true;
  }
  bool WriteAll() {
    while (!joined_.empty())
      if (!WriteFront())
        return false;
    return true;
  }
  bool Write(const Chunk& chunk) {
    const MarkedOutput& out = chunk.output;
    const size_t rest = out.bytes.size() - out.history;
    if (chunk.out_of_memory)
      throw std::bad_alloc();
    crc_ = Crc32Combine(crc_, chunk.crc, out.symbols.size() + rest);
    return Deliver(chunk.resolved.data(), out.symbols.size()) &&
           Deliver(out.bytes.data() + out.history, rest);
  }

  // Finished chunks keep their buffers for the next ones: no allocation, no page faults.
  // Beyond the chunks that the budget allows now, a finished chunk's memory goes.
  void Recycle(PostedList& list) {
    list.front()->chunk->segment.reset();
    if (decoding_.size() + joined_.size() + spare_.size() <= ChunksInFlight())
      spare_.push_back(std::move(list.front()->chunk));
    list.pop_front();
  }
  std::unique_ptr<Chunk> TakeChunk() {
    if (spare_.empty())
      return std::make_unique<Chunk>();
    std::unique_ptr<Chunk> chunk = std::move(spare_.back());
    spare_.pop_back();
    chunk->output.Clear();
    chunk->found = false;
    return chunk;
  }

  bool Flush() {
    flushed_ = true;
    std::vector<uint8_t> held = std::move(held_);
    for (size_t done = 0; done < held.size(); done += kWriteSize)
      if (!io_.write(held.data() + done, std::min(kWriteSize, held.size() - done)))
        return false;
    return true;
  }

  // Nothing held back is handed over: before the first 32 KiB, the one-thread decoder starts
  // at the stream's first bit.
  bool Stop(uint64_t bit, bool restart, ParallelInflateEnd* end) {
    if (!flushed_ || restart) {
      bit = 0;
      window_.clear();
    }
    if (!flushed_) {
      crc_ = 0;
      size_ = 0;
    }
    end->final_block = false;
    end->restart = restart && flushed_;
    end->bit = bit;
    end->window = std::move(window_);
    end->crc = crc_;
    end->size = size_;
    return true;
  }

  // Makes the current segment hold the `want` bytes from stream offset `begin` on, or all that
  // the input has from there: moves to a new segment (a spare one where one is free) when the
  // current one ends too early.
  bool ReadAt(uint64_t begin, size_t want) {
    if (current_ != nullptr && (input_ended_ || current_->begin + current_->size >= begin + want))
      return true;
    const size_t capacity = std::max(kSegmentChunks * want, kMinSegmentSize);
    std::shared_ptr<Segment> next;
    for (const auto& segment : segments_)
      if (segment.use_count() == 1 && segment != current_)
        next = segment;
    if (next == nullptr) {
      next = std::make_shared<Segment>();
      segments_.push_back(next);
    }
    next->data.resize(capacity + kPadding);
    next->begin = begin;
    next->size = 0;
    if (current_ != nullptr) {
      const size_t kept = static_cast<size_t>(current_->begin + current_->size - begin);
      std::memcpy(next->data.data(), current_->data.data() + (begin - current_->begin), kept);
      next->size = kept;
    }
    current_ = next;
    bool ok = true;
    while (next->size < capacity) {
      size_t read = 0;
      ok = io_.read(next->data.data() + next->size, capacity - next->size, &read);
      next->size += read;
      if (!ok)
        break;
      if (read == 0) {
        input_ended_ = true;
        break;
      }
    }
    std::memset(next->data.data() + next->size, 0, kPadding);
    return ok;
  }
  // Whether input remains that no chunk has taken yet.
  bool InputLeft() const {
    return current_ == nullptr || !input_ended_ || HeldFrom(next_begin_) > 0;
  }
  // Input bytes from stream offset `begin` in the current segment.
  size_t HeldFrom(uint64_t begin) const {
    return static_cast<size_t>(current_->begin + current_->size - begin);
  }

  // Chunks in flight: enough that every worker has one to decode while the oldest ones are
  // resolved and handed over (twice the workers), as far as the memory budget goes: each chunk
  // takes up to 3 bytes per byte of output (the 16-bit symbols and the bytes they resolve to:
  // data whose matches reach back past the chunk's start keeps its markers to the end) at the
  // ratio seen so far (2 to 1 at least; its cap before any is known) and up to 4 MiB more where
  // its three buffers end inside huge pages, and the input read ahead a segment per 7 chunks and
  // two more. Counted at 1.25 bytes, fixed blocks with matches at distance 32768 took 325 MiB.
  size_t ChunksInFlight() const {
    const size_t span = chunk_size_ + kLookahead;
    const size_t segment = kSegmentChunks * (span + 1);
    // Before a chunk has been joined the ratio is not known: a chunk is counted at its cap, so
    // that the first chunks of data that inflates far do not all start at once.
    const size_t ratio = input_joined_ == 0
                             ? kOutputCapFactor
                             : std::max<size_t>(kMinRatio, output_joined_ / input_joined_);
    const size_t output =
        std::min(ratio * chunk_size_, chunk_size_ * kOutputCapFactor + kOutputRoom);
    const size_t per_chunk = 3 * output + kHugePageRounding;
    // Two at least: a pool without threads decodes each as it is posted.
    size_t chunks = std::max<size_t>(2, 2 * static_cast<size_t>(pool_.Size()));
    while (chunks > 2 && chunks * per_chunk + (chunks / 7 + 2) * segment > memory_budget_)
      --chunks;
    return chunks;
  }

  // Keeps the chunks in flight (decoding, or joined and not yet handed over) at the bound while
  // input remains.
  bool FillPipeline() {
    const size_t in_flight = ChunksInFlight();
    const size_t span = chunk_size_ + kLookahead;
    while (decoding_.size() + joined_.size() < in_flight) {
      // One byte more than a chunk takes tells whether its input reaches the end.
      if (!ReadAt(next_begin_, span + 1))
        return false;
      const size_t held = HeldFrom(next_begin_);
      if (held == 0)
        return true;
      std::unique_ptr<Chunk> chunk = TakeChunk();
      chunk->first = next_begin_ == 0;
      chunk->begin_byte = next_begin_;
      chunk->own_bytes = std::min(chunk_size_, held);
      chunk->size = std::min(span, held);
      chunk->segment = current_;
      chunk->input = current_->data.data() + (next_begin_ - current_->begin);
      chunk->last = chunk->size == held && input_ended_;
      next_begin_ += chunk->own_bytes;
      auto posted = std::make_unique<Posted>();
      Chunk* raw = chunk.get();
      posted->chunk = std::move(chunk);
      const size_t cap = chunk_size_ * kOutputCapFactor;
      std::atomic<bool>* cancel = &cancel_;
      const bool fixed_everywhere = fixed_everywhere_;
      posted->task = pool_.Submit([raw, cap, cancel, fixed_everywhere] {
        DecodeChunk(*raw, cap, *cancel, fixed_everywhere);
      });
      decoding_.push_back(std::move(posted));
    }
    return true;
  }

  // The first 32 KiB are held back: should the parallel part stop before them, the one-thread
  // decoder starts over from the stream's first bit instead of from a window shorter than its
  // own reach (ISA-L, resumed, takes a short window as a full one).
  bool Deliver(const uint8_t* data, size_t size) {
    size_ += size;
    if (!flushed_) {
      held_.insert(held_.end(), data, data + size);
      return held_.size() < kDeflateWindowSize || Flush();
    }
    while (size > 0) {
      const size_t piece = std::min(size, kWriteSize);
      if (!io_.write(data, piece))
        return false;
      data += piece;
      size -= piece;
    }
    return true;
  }

  WorkerPool& pool_;
  size_t chunk_size_;
  size_t memory_budget_;
  uint64_t input_joined_ = 0;  // the input and output of the chunks joined so far
  uint64_t output_joined_ = 0;
  const ParallelInflateIo& io_;
  std::atomic<bool> cancel_{false};
  uint64_t expected_ = 0;  // where the next chunk's output must start: the last joined one's end
  bool fixed_everywhere_ = false;  // a chunk's true start was a fixed block the search missed
  PostedList decoding_;            // posted for decoding, in stream order
  PostedList joined_;              // joined, their resolving posted, not yet handed over
  std::vector<std::unique_ptr<Chunk>> spare_;
  Chunk gap_;  // blocks between a chunk's end and the next chunk's later start
  std::vector<std::shared_ptr<Segment>> segments_;  // every segment, in use or spare
  std::shared_ptr<Segment> current_;                // the one being read
  uint64_t next_begin_ = 0;
  bool input_ended_ = false;
  std::vector<uint8_t> window_;  // the last 32 KiB up to the last chunk joined
  ChunkEnd last_end_ = ChunkEnd::kBoundary;
  std::vector<uint8_t> held_;
  bool flushed_ = false;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;  // bytes handed over or held
};

}  // namespace

bool InflateInParallel(WorkerPool& pool, const ParallelInflateSettings& settings,
                       const ParallelInflateIo& io, ParallelInflateEnd* end) {
  *end = ParallelInflateEnd();
  Pipeline pipeline(pool, settings, io);
  return pipeline.Run(end);
}

}  // namespace orvmodule
