// The chunk pipeline of the parallel inflate: read ahead, decode on workers, join in order.
#include "decoders/ParallelInflate.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <future>
#include <memory>

#include "decoders/MarkerInflate.h"

namespace orvmodule {

namespace {

constexpr size_t kPadding = kInputPadding;
// Each chunk's decoding may run this far into the following input, to the next block start
// (usual blocks are far shorter: zlib's a few tens of KiB).
constexpr size_t kLookahead = 1 << 20;
constexpr size_t kOutputCapFactor = 8;
constexpr size_t kWriteSize = 4 << 20;

struct Chunk {
  RawBuffer<uint8_t> input;  // this chunk, then the lookahead, then padding
  uint64_t begin_byte = 0;   // offset of input[0] in the stream
  size_t own_bytes = 0;      // this chunk's length
  bool first = false;
  bool last = false;  // the input holds nothing after `input`
  // Filled by the worker.
  MarkedOutput output;
  bool found = false;
  uint64_t start_bit = 0;  // in the stream
  uint64_t end_bit = 0;    // in the stream
  ChunkEnd end = ChunkEnd::kDataError;
  std::promise<void> done;
};

void DecodeChunk(Chunk& chunk, size_t output_cap, const std::atomic<bool>& cancel) {
  ChunkRequest request;
  request.data = chunk.input.data();
  request.size = chunk.input.size() - kPadding;
  request.stop_bit = static_cast<uint64_t>(chunk.own_bytes) * 8;
  request.at_stream_start = chunk.first;
  request.input_ends_here = chunk.last;
  request.output_cap = output_cap;
  request.cancel = &cancel;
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
  chunk.output.Flatten();
}

uint32_t BitsAt(const RawBuffer<uint8_t>& data, uint64_t bit, int count) {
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

// Keeps the last 32 KiB of what was handed over.
void AppendToWindow(std::vector<uint8_t>& window, const uint8_t* data, size_t size) {
  if (size >= kDeflateWindowSize) {
    window.assign(data + size - kDeflateWindowSize, data + size);
    return;
  }
  window.insert(window.end(), data, data + size);
  if (window.size() > kDeflateWindowSize)
    window.erase(window.begin(), window.end() - kDeflateWindowSize);
}

class Pipeline {
 public:
  Pipeline(WorkerPool& pool, size_t chunk_size, const ParallelInflateIo& io)
      : pool_(pool), chunk_size_(chunk_size), io_(io) {}
  // No worker may still touch a chunk once the pipeline goes, even when a callback threw.
  ~Pipeline() {
    cancel_.store(true);
    for (auto& chunk : chunks_)
      if (chunk->posted)
        chunk->future.wait();
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  bool Run(ParallelInflateEnd* end) {
    if (!ReadMore(1))
      return false;
    uint64_t expected = 0;
    for (;;) {
      if (!FillPipeline())
        return false;
      if (chunks_.empty())
        return Stop(expected, end);  // no input left: the one-thread decoder says how it ends
      Posted& posted = *chunks_.front();
      posted.future.wait();
      Chunk& chunk = *posted.chunk;
      // A block longer than a chunk: the previous chunk's decoding ran past this whole chunk.
      if (expected >= (chunk.begin_byte + chunk.own_bytes) * 8) {
        Recycle();
        continue;
      }
      if (!chunk.found || !StartsAt(chunk, expected))
        Redo(chunk, expected);
      for (;;) {
        const bool usable = (chunk.end == ChunkEnd::kBoundary || chunk.end == ChunkEnd::kFinal ||
                             chunk.end == ChunkEnd::kOutputCap) &&
                            chunk.output.lowest_marker + window_.size() >= kDeflateWindowSize;
        if (!usable)
          return Stop(expected, end);
        if (!HandOver(chunk))
          return false;
        expected = chunk.end_bit;
        if (chunk.end == ChunkEnd::kFinal) {
          if (!flushed_ && !Flush())
            return false;
          end->final_block = true;
          end->bit = expected;
          end->crc = crc_;
          end->size = size_;
          return true;
        }
        if (chunk.end != ChunkEnd::kOutputCap)
          break;
        // The output cap stopped it at a block start: the rest of the chunk, here, in pieces.
        Redo(chunk, expected);
      }
      Recycle();
    }
  }

 private:
  struct Posted {
    std::unique_ptr<Chunk> chunk;
    std::future<void> future;
    bool posted = false;
  };

  // Decodes the chunk again, here, from the true boundary that its search missed (the window is
  // known by now, yet the markers do as well as bytes).
  void Redo(Chunk& chunk, uint64_t bit) {
    ChunkRequest request;
    request.data = chunk.input.data();
    request.size = chunk.input.size() - kPadding;
    request.start_bit = bit - chunk.begin_byte * 8;
    request.stop_bit = static_cast<uint64_t>(chunk.own_bytes) * 8;
    // Only a decoding from the stream's first bit has no window before it.
    request.at_stream_start = bit == 0;
    request.output_cap = chunk_size_ * kOutputCapFactor;
    uint64_t end = 0;
    chunk.end = InflateMarked(request, &chunk.output, &end);
    chunk.found = true;
    chunk.start_bit = bit;
    chunk.end_bit = chunk.begin_byte * 8 + end;
    chunk.output.Flatten();
  }

  // Finished chunks keep their buffers for the next ones: no allocation, no page faults.
  void Recycle() {
    std::unique_ptr<Chunk> chunk = std::move(chunks_.front()->chunk);
    chunks_.pop_front();
    spare_.push_back(std::move(chunk));
  }
  std::unique_ptr<Chunk> TakeChunk() {
    if (spare_.empty())
      return std::make_unique<Chunk>();
    std::unique_ptr<Chunk> old = std::move(spare_.back());
    spare_.pop_back();
    auto chunk = std::make_unique<Chunk>();
    chunk->input = std::move(old->input);
    chunk->input.clear();
    chunk->output = std::move(old->output);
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

  bool Stop(uint64_t bit, ParallelInflateEnd* end) {
    if (!flushed_) {
      bit = 0;
      window_.clear();
      crc_ = 0;
      size_ = 0;
    }
    end->final_block = false;
    end->bit = bit;
    end->window = window_;
    end->crc = crc_;
    end->size = size_;
    return true;
  }

  // Reads until `want` bytes are buffered or the input ends.
  bool ReadMore(size_t want) {
    if (Ahead() >= want || input_ended_)
      return true;
    // What is left moves to the front (at most a chunk and the lookahead), then the rest comes.
    const size_t left = Ahead();
    if (left > 0)
      std::memmove(ahead_.data(), ahead_.data() + ahead_begin_, left);
    ahead_begin_ = 0;
    ahead_.resize(want);
    size_t have = left;
    bool ok = true;
    while (have < want && !input_ended_) {
      size_t read = 0;
      ok = io_.read(ahead_.data() + have, want - have, &read);
      have += read;
      if (!ok)
        break;
      if (read == 0)
        input_ended_ = true;
    }
    ahead_.resize(have);
    return ok;
  }
  size_t Ahead() const { return ahead_.size() - ahead_begin_; }

  // Keeps (workers + 1) chunks in flight while input remains.
  bool FillPipeline() {
    const size_t in_flight = pool_.Size() + 1;
    while (chunks_.size() < in_flight && Ahead() > 0) {
      // One byte more than a chunk takes tells whether its input reaches the end.
      const size_t span = chunk_size_ + kLookahead;
      if (!ReadMore(span + 1))
        return false;
      std::unique_ptr<Chunk> chunk = TakeChunk();
      chunk->first = next_begin_ == 0;
      chunk->begin_byte = next_begin_;
      chunk->own_bytes = std::min(chunk_size_, Ahead());
      const size_t taken = std::min(span, Ahead());
      chunk->input.resize(taken + kPadding);
      std::memcpy(chunk->input.data(), ahead_.data() + ahead_begin_, taken);
      std::memset(chunk->input.data() + taken, 0, kPadding);
      chunk->last = taken == Ahead();
      next_begin_ += chunk->own_bytes;
      ahead_begin_ += chunk->own_bytes;
      auto posted = std::make_unique<Posted>();
      Chunk* raw = chunk.get();
      posted->chunk = std::move(chunk);
      posted->future = raw->done.get_future();
      posted->posted = true;
      const size_t cap = chunk_size_ * kOutputCapFactor;
      std::atomic<bool>* cancel = &cancel_;
      pool_.Post([raw, cap, cancel] {
        DecodeChunk(*raw, cap, *cancel);
        raw->done.set_value();
      });
      chunks_.push_back(std::move(posted));
    }
    return true;
  }

  // Resolves the chunk's markers from the window, hands its bytes over, and moves the window on.
  bool HandOver(Chunk& chunk) {
    MarkedOutput& out = chunk.output;
    // The window as 32 KiB, its known bytes at the end (markers never name the unknown part:
    // checked by the caller).
    uint8_t window[kDeflateWindowSize] = {};
    if (!window_.empty())
      std::memcpy(window + kDeflateWindowSize - window_.size(), window_.data(), window_.size());
    uint8_t* resolved = out.flat.data();
    const size_t count = out.flat.size();
    const uint64_t* markers = out.markers.data();
    for (size_t i = 0, n = out.markers.size(); i < n; ++i)
      resolved[markers[i] >> 16] = window[markers[i] & 0xFFFF];
    if (!Deliver(resolved, count))
      return false;
    AppendToWindow(window_, resolved, count);
    const uint8_t* rest = out.bytes.data() + out.history;
    const size_t rest_size = out.bytes.size() - out.history;
    if (!Deliver(rest, rest_size))
      return false;
    AppendToWindow(window_, rest, rest_size);
    return true;
  }

  // The first 32 KiB are held back: should the parallel part stop before them, the one-thread
  // decoder starts over from the stream's first bit instead of from a window shorter than its
  // own reach (ISA-L, resumed, takes a short window as a full one).
  bool Deliver(const uint8_t* data, size_t size) {
    if (!flushed_) {
      crc_ = crc32_gzip_refl(crc_, data, size);
      size_ += size;
      held_.insert(held_.end(), data, data + size);
      return size_ < kDeflateWindowSize || Flush();
    }
    while (size > 0) {
      const size_t piece = std::min(size, kWriteSize);
      crc_ = crc32_gzip_refl(crc_, data, piece);
      size_ += piece;
      if (!io_.write(data, piece))
        return false;
      data += piece;
      size -= piece;
    }
    return true;
  }

  WorkerPool& pool_;
  size_t chunk_size_;
  const ParallelInflateIo& io_;
  std::atomic<bool> cancel_{false};
  std::deque<std::unique_ptr<Posted>> chunks_;
  std::vector<std::unique_ptr<Chunk>> spare_;
  RawBuffer<uint8_t> ahead_;  // input read; from ahead_begin_ on not yet a chunk's own
  size_t ahead_begin_ = 0;
  uint64_t next_begin_ = 0;
  bool input_ended_ = false;
  std::vector<uint8_t> window_;
  std::vector<uint8_t> held_;
  bool flushed_ = false;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
};

}  // namespace

bool InflateInParallel(WorkerPool& pool, size_t chunk_size, const ParallelInflateIo& io,
                       ParallelInflateEnd* end) {
  Pipeline pipeline(pool, chunk_size, io);
  return pipeline.Run(end);
}

}  // namespace orvmodule
