// The chunk pipeline of the parallel inflate: read ahead, decode on workers, join in order.
#include "decoders/ParallelInflate.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <cstdio>
#include <cstdlib>

#include "decoders/MarkerInflate.h"

namespace orvmodule {

namespace {

constexpr size_t kPadding = 16;
// Each chunk's decoding may run this far into the following input, to the next block start
// (usual blocks are far shorter: zlib's a few tens of KiB).
constexpr size_t kMinLookahead = 256 << 10;
constexpr size_t kOutputCapFactor = 8;
constexpr size_t kWriteSize = 4 << 20;

struct Chunk {
  std::vector<uint8_t> input;  // this chunk, then the lookahead, then padding
  uint64_t begin_byte = 0;     // offset of input[0] in the stream
  size_t own_bytes = 0;        // this chunk's length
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
    chunk.found = FindAndInflate(request, 0, request.stop_bit, &chunk.output, &start, &end,
                                 &chunk.end);
  }
  chunk.start_bit = chunk.begin_byte * 8 + start;
  chunk.end_bit = chunk.begin_byte * 8 + end;
}

uint32_t BitsAt(const std::vector<uint8_t>& data, uint64_t bit, int count) {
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
    lookahead_ = std::max(chunk_size_, kMinLookahead);
    if (!ReadMore(chunk_size_ + lookahead_))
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
        chunks_.pop_front();
        continue;
      }
      const bool usable = chunk.found && StartsAt(chunk, expected) &&
                          (chunk.end == ChunkEnd::kBoundary || chunk.end == ChunkEnd::kFinal) &&
                          chunk.output.lowest_marker + window_.size() >= kDeflateWindowSize;
      if (getenv("DBG")) fprintf(stderr, "chunk begin %llu found %d start %llu expected %llu end %d endbit %llu lowest %zu win %zu\n", (unsigned long long)chunk.begin_byte, chunk.found, (unsigned long long)chunk.start_bit, (unsigned long long)expected, (int)chunk.end, (unsigned long long)chunk.end_bit, chunk.output.lowest_marker, window_.size());
      if (!usable)
        return Stop(expected, end);
      if (!HandOver(chunk))
        return false;
      expected = chunk.end_bit;
      if (chunk.end == ChunkEnd::kFinal) {
        end->final_block = true;
        end->bit = expected;
        end->crc = crc_;
        end->size = size_;
        return true;
      }
      chunks_.pop_front();
    }
  }

 private:
  struct Posted {
    std::unique_ptr<Chunk> chunk;
    std::future<void> future;
    bool posted = false;
  };

  bool Stop(uint64_t bit, ParallelInflateEnd* end) {
    end->final_block = false;
    end->bit = bit;
    end->window = window_;
    end->crc = crc_;
    end->size = size_;
    return true;
  }

  // Reads until `want` bytes are buffered or the input ends.
  bool ReadMore(size_t want) {
    while (ahead_.size() < want && !input_ended_) {
      const size_t old_size = ahead_.size();
      ahead_.resize(want);
      size_t read = 0;
      const bool ok = io_.read(ahead_.data() + old_size, want - old_size, &read);
      ahead_.resize(old_size + read);
      if (!ok)
        return false;
      if (read == 0)
        input_ended_ = true;
    }
    return true;
  }

  // Keeps (workers + 1) chunks in flight while input remains.
  bool FillPipeline() {
    const size_t in_flight = pool_.Size() + 1;
    while (chunks_.size() < in_flight && !ahead_.empty()) {
      if (!ReadMore(chunk_size_ + lookahead_))
        return false;
      auto chunk = std::make_unique<Chunk>();
      chunk->first = next_begin_ == 0;
      chunk->begin_byte = next_begin_;
      chunk->own_bytes = std::min(chunk_size_, ahead_.size());
      chunk->input.reserve(ahead_.size() + kPadding);
      chunk->input.assign(ahead_.begin(), ahead_.end());
      chunk->last = input_ended_;
      chunk->input.insert(chunk->input.end(), kPadding, 0);
      next_begin_ += chunk->own_bytes;
      ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<ptrdiff_t>(chunk->own_bytes));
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
    std::memcpy(window + kDeflateWindowSize - window_.size(), window_.data(), window_.size());
    // Each symbol becomes a byte in place, in the first half of its own slot.
    uint8_t* resolved = reinterpret_cast<uint8_t*>(out.symbols.data());
    const size_t count = out.symbols.size();
    for (size_t i = 0; i < count; ++i) {
      const uint16_t symbol = out.symbols[i];
      resolved[i] = symbol < 256 ? static_cast<uint8_t>(symbol) : window[symbol - kMarkerBase];
    }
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

  bool Deliver(const uint8_t* data, size_t size) {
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
  size_t lookahead_ = 0;
  std::vector<uint8_t> ahead_;  // input read and not yet a chunk's own
  uint64_t next_begin_ = 0;
  bool input_ended_ = false;
  std::vector<uint8_t> window_;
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
