// The marker decoder, written from the deflate format: canonical Huffman codes read through a
// lookup table, stored, fixed and dynamic blocks. It is stricter than the format where the
// stricter reading costs nothing (incomplete codes other than a one-code distance code, codes
// 286 and 287 and distances 30 and 31 are errors): a chunk it rejects is decoded again by ISA-L,
// so only acceptance must never be looser than ISA-L's.
#include "parallel/MarkerInflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace orvmodule {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kTableBits = 11;
constexpr size_t kLitLenCodes = 288;
constexpr size_t kDistCodes = 32;
// Markers stop once this many symbols in a row hold none.
constexpr size_t kMarkerFreeRun = kDeflateWindowSize;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Reads bits least significant first; the input has kInputPadding zero bytes past its end, so a
// read may run past the end and the caller checks the position afterwards.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size, uint64_t position)
      : data_(data), end_bits_(static_cast<uint64_t>(size) * 8), position_(position) {}
  uint64_t Peek() const { return PeekAt(position_); }
  uint64_t PeekAt(uint64_t position) const {
    uint64_t word;
    std::memcpy(&word, data_ + (position >> 3), sizeof word);
    return word >> (position & 7);  // at least 57 bits valid
  }
  void SetPosition(uint64_t position) { position_ = position; }
  uint32_t Bits(int count) {
    const uint32_t value = static_cast<uint32_t>(Peek() & ((uint64_t{1} << count) - 1));
    position_ += count;
    return value;
  }
  void Skip(int count) { position_ += count; }
  void AlignToByte() { position_ = (position_ + 7) & ~uint64_t{7}; }
  bool Overrun() const { return position_ > end_bits_; }
  uint64_t Position() const { return position_; }
  uint64_t EndBits() const { return end_bits_; }
  const uint8_t* BytePointer() const { return data_ + (position_ >> 3); }

 private:
  const uint8_t* data_;
  uint64_t end_bits_;
  uint64_t position_;
};

// The decoding loop's view of a BitReader: bits held in a register and refilled from the input
// only when they run short, so that decoding a code waits on a shift rather than on a load from
// the position just computed. The reader's position follows when the view goes.
class BitBuffer {
 public:
  explicit BitBuffer(BitReader& bits) : bits_(bits), position_(bits.Position()) { Refill(); }
  ~BitBuffer() { bits_.SetPosition(position_); }
  BitBuffer(const BitBuffer&) = delete;
  BitBuffer& operator=(const BitBuffer&) = delete;

  // Makes at least `count` bits (at most kHeld) available to Peek.
  void Ensure(int count) {
    if (held_ < count)
      Refill();
  }
  uint64_t Peek() const { return buffer_; }
  void Skip(int count) {
    buffer_ >>= count;
    held_ -= count;
    position_ += count;
  }
  bool Overrun() const { return position_ > bits_.EndBits(); }

 private:
  static constexpr int kHeld = 56;
  void Refill() {
    buffer_ = bits_.PeekAt(position_);
    held_ = kHeld;
  }

  BitReader& bits_;
  uint64_t position_;
  uint64_t buffer_ = 0;
  int held_ = 0;
};

// One canonical Huffman code: a table for codes up to kTableBits long, and the counts and
// sorted symbols for the longer ones.
class HuffmanCode {
 public:
  // False for an over-subscribed code, or an incomplete one unless `allow_single` and it is one
  // code of length 1 (or none at all).
  bool Build(const uint8_t* lengths, size_t count, bool allow_single) {
    std::array<uint16_t, kMaxCodeBits + 1> counts{};
    for (size_t i = 0; i < count; ++i)
      ++counts[lengths[i]];
    counts[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      left = (left << 1) - counts[len];
      if (left < 0)
        return false;
    }
    if (left > 0) {
      int nonzero = 0;
      for (int len = 1; len <= kMaxCodeBits; ++len)
        nonzero += counts[len];
      if (!allow_single || nonzero > 1 || (nonzero == 1 && counts[1] != 1))
        return false;
    }
    counts_ = counts;
    std::array<uint16_t, kMaxCodeBits + 2> offsets{};
    for (int len = 1; len <= kMaxCodeBits; ++len)
      offsets[len + 1] = offsets[len] + counts[len];
    for (size_t i = 0; i < count; ++i)
      if (lengths[i] != 0)
        sorted_[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    std::fill(std::begin(table_), std::end(table_), 0);
    // Canonical codes in order, each entered at its bit-reversed index.
    uint32_t code = 0;
    size_t index = 0;
    for (int len = 1; len <= kTableBits; ++len) {
      for (int n = 0; n < counts[len]; ++n, ++index, ++code) {
        uint32_t reversed = 0;
        for (int b = 0; b < len; ++b)
          reversed |= ((code >> b) & 1u) << (len - 1 - b);
        const uint32_t entry = (static_cast<uint32_t>(sorted_[index]) << 4) | len;
        for (uint32_t fill = reversed; fill < (1u << kTableBits); fill += 1u << len)
          table_[fill] = entry;
      }
      code <<= 1;
    }
    return true;
  }

  // The next symbol, or -1 for a bit pattern that is no code.
  int Decode(BitReader& bits) const {
    int used = 0;
    const int symbol = Decode(bits.Peek(), &used);
    bits.Skip(used);
    return symbol;
  }
  // The symbol whose code `word` begins with (-1 for none); `*used` is the code's length.
  int Decode(uint64_t word, int* used) const {
    const uint32_t entry = table_[word & ((1u << kTableBits) - 1)];
    if (entry != 0) {
      *used = static_cast<int>(entry & 15);
      return static_cast<int>(entry >> 4);
    }
    return DecodeLong(word, used);
  }

 private:
  int DecodeLong(uint64_t word, int* used) const {
    int code = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      code |= static_cast<int>((word >> (len - 1)) & 1);
      const int count = counts_[len];
      if (code - first < count) {
        *used = len;
        return sorted_[index + code - first];
      }
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    *used = 0;
    return -1;
  }

  uint32_t table_[1u << kTableBits];
  std::array<uint16_t, kMaxCodeBits + 1> counts_{};
  uint16_t sorted_[kLitLenCodes];
};

struct FixedCodes {
  HuffmanCode lit;
  HuffmanCode dist;
  FixedCodes() {
    uint8_t lengths[kLitLenCodes];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    lit.Build(lengths, kLitLenCodes, false);
    uint8_t dist_lengths[kDistCodes];
    std::fill(dist_lengths, dist_lengths + kDistCodes, 5);
    dist.Build(dist_lengths, kDistCodes, false);
  }
};

const FixedCodes& Fixed() {
  static const FixedCodes codes;
  return codes;
}

// Reads a dynamic block's code lengths and builds its two codes.
bool ReadDynamicHeader(BitReader& bits, HuffmanCode* lit, HuffmanCode* dist) {
  const uint32_t hlit = bits.Bits(5) + 257;
  const uint32_t hdist = bits.Bits(5) + 1;
  const uint32_t hclen = bits.Bits(4) + 4;
  if (hlit > 286 || hdist > 30)
    return false;
  uint8_t cl_lengths[19] = {};
  for (uint32_t i = 0; i < hclen; ++i)
    cl_lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits.Bits(3));
  HuffmanCode cl_code;
  if (!cl_code.Build(cl_lengths, 19, false))
    return false;
  uint8_t lengths[kLitLenCodes + kDistCodes] = {};
  const uint32_t total = hlit + hdist;
  uint32_t i = 0;
  while (i < total) {
    if (bits.Overrun())
      return false;
    const int symbol = cl_code.Decode(bits);
    if (symbol < 0)
      return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    uint32_t repeat = 0;
    if (symbol == 16) {
      if (i == 0)
        return false;
      value = lengths[i - 1];
      repeat = 3 + bits.Bits(2);
    } else if (symbol == 17) {
      repeat = 3 + bits.Bits(3);
    } else {
      repeat = 11 + bits.Bits(7);
    }
    if (i + repeat > total)
      return false;
    std::fill(lengths + i, lengths + i + repeat, value);
    i += repeat;
  }
  if (bits.Overrun() || lengths[256] == 0)
    return false;
  return lit->Build(lengths, hlit, false) && dist->Build(lengths + hlit, hdist, true);
}

// The longest match, and how far past its end a copy may write.
constexpr size_t kMaxMatch = 258;
constexpr size_t kCopySlack = 16;

// Copies `length` elements from `distance` back, the source overlapping the destination when
// the distance is shorter than the length (each element then repeats one written before). May
// write up to kCopySlack bytes past the end.
template <typename T>
inline void CopyMatch(T* dest, uint32_t distance, uint32_t length) {
  const T* source = dest - distance;
  constexpr uint32_t kPiece = kCopySlack / sizeof(T);
  if (distance >= kPiece) {
    // A piece reads only elements written before it: the distance is at least a piece.
    for (uint32_t i = 0; i < length; i += kPiece)
      std::memcpy(dest + i, source + i, kCopySlack);
  } else {
    for (uint32_t i = 0; i < length; ++i)
      dest[i] = source[i];
  }
}

// The output being written: the written size is kept apart from the buffer's, so that a symbol
// is a store and a bounds check.
template <typename T>
struct OutBuffer {
  RawBuffer<T>* buffer;
  size_t size;
  T* data;
  size_t limit;
  // False when `more` would take the output past its limit.
  bool Reserve(size_t more) {
    if (size + more > buffer->size()) {
      if (size + more > limit)
        return false;
      buffer->resize(std::min(std::max(buffer->size() * 2, size + more + 65536), limit));
      data = buffer->data();
    }
    return true;
  }
};

class Inflater {
 public:
  Inflater(const ChunkRequest& request, MarkedOutput* out)
      : request_(request),
        out_(out),
        bits_(request.data, request.size, request.start_bit),
        symbols_{&out->symbols, 0, nullptr, request.output_limit},
        bytes_{&out->bytes, 0, nullptr, Limit(request.output_limit)} {
    out->Clear();
    symbols_.data = out->symbols.data();
    bytes_.data = out->bytes.data();
  }

  ChunkEnd Run(uint64_t* end_bit) {
    const ChunkEnd end = Blocks();
    *end_bit = bits_.Position();
    out_->symbols.resize(symbols_.size);
    out_->bytes.resize(bytes_.size);
    return end;
  }

 private:
  ChunkEnd Blocks() {
    bool first = true;
    for (;;) {
      if (!first && bits_.Position() >= request_.stop_bit)
        return ChunkEnd::kBoundary;
      first = false;
      if (request_.cancel != nullptr && request_.cancel->load(std::memory_order_relaxed))
        return ChunkEnd::kCancelled;
      if (Produced() > request_.output_cap)
        return ChunkEnd::kOutputCap;
      if (bits_.Position() + 3 > bits_.EndBits())
        return ChunkEnd::kInputEnd;
      const bool final_block = bits_.Bits(1) != 0;
      const uint32_t type = bits_.Bits(2);
      ChunkEnd end = ChunkEnd::kBoundary;
      if (type == 0) {
        end = Stored();
      } else if (type == 1) {
        end = in_bytes_ ? Coded<true>(Fixed().lit, Fixed().dist)
                        : Coded<false>(Fixed().lit, Fixed().dist);
      } else if (type == 2) {
        if (!ReadDynamicHeader(bits_, &lit_, &dist_))
          return bits_.Overrun() ? ChunkEnd::kInputEnd : ChunkEnd::kDataError;
        end = in_bytes_ ? Coded<true>(lit_, dist_) : Coded<false>(lit_, dist_);
      } else {
        return ChunkEnd::kDataError;
      }
      if (end != ChunkEnd::kBoundary)
        return end;
      if (final_block)
        return ChunkEnd::kFinal;
      MaybeSwitchToBytes();
    }
  }

  // The byte buffer holds up to a window of history before its output.
  static size_t Limit(size_t output_limit) {
    return output_limit > SIZE_MAX - kDeflateWindowSize ? SIZE_MAX
                                                        : output_limit + kDeflateWindowSize;
  }

  size_t Produced() const {
    return symbols_.size + (bytes_.size - (in_bytes_ ? out_->history : 0));
  }
  // Bytes available behind the current output position without markers.
  size_t Behind() const { return in_bytes_ ? bytes_.size : symbols_.size; }

  ChunkEnd Stored() {
    bits_.AlignToByte();
    if (bits_.Position() + 32 > bits_.EndBits())
      return ChunkEnd::kInputEnd;
    const uint32_t len = bits_.Bits(16);
    const uint32_t nlen = bits_.Bits(16);
    if ((len ^ 0xFFFF) != nlen)
      return ChunkEnd::kDataError;
    if (bits_.Position() + uint64_t{len} * 8 > bits_.EndBits())
      return ChunkEnd::kInputEnd;
    const uint8_t* source = bits_.BytePointer();
    if (len == 0) {
      // An empty stored block, as a sync flush writes.
    } else if (in_bytes_) {
      if (!bytes_.Reserve(len))
        return ChunkEnd::kTooLong;
      std::memcpy(bytes_.data + bytes_.size, source, len);
      bytes_.size += len;
    } else {
      if (!symbols_.Reserve(len))
        return ChunkEnd::kTooLong;
      for (uint32_t i = 0; i < len; ++i)
        symbols_.data[symbols_.size + i] = source[i];
      symbols_.size += len;
    }
    bits_.Skip(static_cast<int>(len) * 8);
    return ChunkEnd::kBoundary;
  }

  template <bool kBytes>
  ChunkEnd Coded(const HuffmanCode& lit, const HuffmanCode& dist) {
    // Room for the longest match and a copy's overrun, checked once per symbol.
    constexpr size_t kRoom = kMaxMatch + kCopySlack;
    BitBuffer in(bits_);
    for (;;) {
      if (in.Overrun())
        return ChunkEnd::kInputEnd;
      if (!(kBytes ? bytes_.Reserve(kRoom) : symbols_.Reserve(kRoom)))
        return ChunkEnd::kTooLong;
      in.Ensure(kMaxCodeBits);
      int used = 0;
      const int symbol = lit.Decode(in.Peek(), &used);
      in.Skip(used);
      if (symbol < 256) {
        if (symbol < 0)
          return in.Overrun() ? ChunkEnd::kInputEnd : ChunkEnd::kDataError;
        if constexpr (kBytes)
          bytes_.data[bytes_.size++] = static_cast<uint8_t>(symbol);
        else
          symbols_.data[symbols_.size++] = static_cast<uint16_t>(symbol);
        continue;
      }
      if (symbol == 256)
        return in.Overrun() ? ChunkEnd::kInputEnd : ChunkEnd::kBoundary;
      if (symbol > 285)
        return in.Overrun() ? ChunkEnd::kInputEnd : ChunkEnd::kDataError;
      // The length's extra bits, the distance code and its extra bits: at most 5 + 15 + 13
      // bits, all from one look.
      in.Ensure(5 + kMaxCodeBits + 13);
      const int length_code = symbol - 257;
      uint64_t word = in.Peek();
      const int length_extra = kLengthExtra[length_code];
      const uint32_t length =
          kLengthBase[length_code] + static_cast<uint32_t>(word & ((1u << length_extra) - 1));
      word >>= length_extra;
      const int dist_code = dist.Decode(word, &used);
      if (dist_code < 0 || dist_code > 29) {
        in.Skip(length_extra + used);
        return in.Overrun() ? ChunkEnd::kInputEnd : ChunkEnd::kDataError;
      }
      word >>= used;
      const int dist_extra = kDistExtra[dist_code];
      const uint32_t distance =
          kDistBase[dist_code] + static_cast<uint32_t>(word & ((1u << dist_extra) - 1));
      in.Skip(length_extra + used + dist_extra);
      if (in.Overrun())
        return ChunkEnd::kInputEnd;
      if constexpr (kBytes) {
        // In byte mode the history before the output is at least a window long.
        if (distance > bytes_.size)
          return ChunkEnd::kDataError;
        CopyMatch(bytes_.data + bytes_.size, distance, length);
        bytes_.size += length;
      } else {
        if (!CopyMarked(length, distance))
          return ChunkEnd::kDataError;
      }
    }
  }

  bool CopyMarked(uint32_t length, uint32_t distance) {
    const size_t at = symbols_.size;
    if (distance > at && (request_.at_stream_start || distance > at + kDeflateWindowSize))
      return false;
    uint16_t* dest = symbols_.data + at;
    uint32_t i = 0;
    if (distance > at) {
      // The first bytes come from the unknown window: markers for its positions.
      const size_t w = kDeflateWindowSize - (distance - at);
      out_->lowest_marker = std::min(out_->lowest_marker, w);
      const uint32_t from_window = static_cast<uint32_t>(std::min<size_t>(length, distance - at));
      for (; i < from_window; ++i)
        dest[i] = static_cast<uint16_t>(kMarkerBase + w + i);
    }
    if (i < length)
      CopyMatch(dest + i, distance, length - i);
    symbols_.size += length;
    return true;
  }

  // Once the last window's worth of symbols holds no marker, nothing later can name the unknown
  // window, so the rest is decoded as bytes (a copy of those symbols as their source).
  void MaybeSwitchToBytes() {
    if (in_bytes_)
      return;
    if (!request_.at_stream_start && symbols_.size < kMarkerFreeRun)
      return;
    const size_t history = std::min(symbols_.size, kDeflateWindowSize);
    const uint16_t* tail = symbols_.data + symbols_.size - history;
    // From the end back, where markers are most often met soon when they are there at all.
    for (size_t i = history; i-- > 0;)
      if (tail[i] >= 256)
        return;
    if (!bytes_.Reserve(history))
      return;
    for (size_t i = 0; i < history; ++i)
      bytes_.data[i] = static_cast<uint8_t>(tail[i]);
    bytes_.size = history;
    out_->history = history;
    in_bytes_ = true;
  }

  const ChunkRequest& request_;
  MarkedOutput* out_;
  BitReader bits_;
  OutBuffer<uint16_t> symbols_;
  OutBuffer<uint8_t> bytes_;
  HuffmanCode lit_;
  HuffmanCode dist_;
  bool in_bytes_ = false;
};

}  // namespace

void MarkedOutput::Clear() {
  symbols.clear();
  bytes.clear();
  history = 0;
  lowest_marker = kDeflateWindowSize;
}

ChunkEnd InflateMarked(const ChunkRequest& request, MarkedOutput* out, uint64_t* end_bit) {
  Inflater inflater(request, out);
  return inflater.Run(end_bit);
}

namespace {

// Kraft sums of four code-length-code lengths (3 bits each, the first lowest): a length l takes
// 2^(7 - l) of the 2^7 a complete code of lengths up to 7 fills.
struct KraftTable {
  uint8_t sum[1 << 12];
  KraftTable() {
    for (uint32_t bits = 0; bits < (1u << 12); ++bits) {
      uint32_t total = 0;
      for (int i = 0; i < 4; ++i) {
        const uint32_t length = (bits >> (3 * i)) & 7;
        if (length != 0)
          total += 1u << (7 - length);
      }
      sum[bits] = static_cast<uint8_t>(total);
    }
  }
};

const KraftTable& Kraft() {
  static const KraftTable table;
  return table;
}

// Whether the code-length code of a dynamic header at `bit` is complete, as the decoder requires
// it to be: `word` holds the header's first bits. Most false starts fail here, at the cost of a
// few table reads instead of a trial decoding.
bool LengthCodeComplete(const uint8_t* data, uint64_t bit, uint64_t word) {
  const uint32_t count = static_cast<uint32_t>((word >> 13) & 15) + 4;
  const uint64_t at = bit + 17;
  uint64_t lengths;
  std::memcpy(&lengths, data + (at >> 3), sizeof lengths);
  lengths >>= at & 7;  // at least 57 bits, the 19 lengths'
  lengths &= (uint64_t{1} << (3 * count)) - 1;
  const uint8_t* sum = Kraft().sum;
  const uint32_t total = sum[lengths & 0xFFF] + sum[(lengths >> 12) & 0xFFF] +
                         sum[(lengths >> 24) & 0xFFF] + sum[(lengths >> 36) & 0xFFF] +
                         sum[(lengths >> 48) & 0xFFF];
  return total == 128;
}

enum class DryRun { kRejected, kFinal, kPlausible };

// Reads fixed-Huffman blocks from `bit` with no output, as far as they go, for the errors that
// the decoder would meet: a code 286 or 287, a distance code 30 or 31, a distance past the
// window, a block type 3. Random bits fail within a few dozen codes, and most places that a
// search tries are such, so this spares most trial decodings. kFinal: a final block ended
// (rare where a search looks, since a stream has one, and the common end of random bits that
// pass the rest).
DryRun DryRunFixed(const ChunkRequest& request, uint64_t bit) {
  constexpr int kBlocks = 4;
  BitReader bits(request.data, request.size, bit);
  const HuffmanCode& lit = Fixed().lit;
  const HuffmanCode& dist = Fixed().dist;
  uint64_t produced = 0;
  for (int block = 0; block < kBlocks; ++block) {
    const bool final_block = bits.Bits(1) != 0;
    const uint32_t type = bits.Bits(2);
    if (type != 1)
      return type == 3 ? DryRun::kRejected : DryRun::kPlausible;
    for (;;) {
      if (bits.Overrun())
        return DryRun::kPlausible;
      const int symbol = lit.Decode(bits);
      if (symbol < 256) {
        ++produced;
        continue;
      }
      if (symbol == 256)
        break;
      if (symbol > 285)
        return DryRun::kRejected;
      const int length_code = symbol - 257;
      const uint32_t length = kLengthBase[length_code] + bits.Bits(kLengthExtra[length_code]);
      const int dist_code = dist.Decode(bits);
      if (dist_code > 29)
        return DryRun::kRejected;
      const uint32_t distance = kDistBase[dist_code] + bits.Bits(kDistExtra[dist_code]);
      if (distance > produced + kDeflateWindowSize)
        return DryRun::kRejected;
      produced += length;
    }
    if (final_block)
      return DryRun::kFinal;
  }
  return DryRun::kPlausible;
}

// Whether the block at `bit` decodes (or runs past the input).
bool NextBlockDecodes(const ChunkRequest& request, uint64_t bit) {
  thread_local MarkedOutput scratch;
  ChunkRequest next = request;
  next.start_bit = bit;
  next.stop_bit = bit + 1;
  next.at_stream_start = false;
  uint64_t end_bit = 0;
  return InflateMarked(next, &scratch, &end_bit) != ChunkEnd::kDataError;
}

// A place inside a fixed-Huffman block read as a block start falls in step with the true codes
// within a few symbols (every bit pattern is a code there), so it decodes as far as the true
// start does, with other bytes before. The end of its first block is a true block end either
// way: the decoding is taken from there, and the caller decodes the block before when the
// previous chunk ends earlier. False when there is no such second block (`out` is then spoilt).
bool FromSecondBlock(const ChunkRequest& trial, MarkedOutput* out, uint64_t* start_bit,
                     uint64_t* end_bit, ChunkEnd* end) {
  ChunkRequest first = trial;
  first.stop_bit = trial.start_bit + 1;
  uint64_t first_end = 0;
  if (InflateMarked(first, out, &first_end) != ChunkEnd::kBoundary || first_end >= trial.stop_bit)
    return false;
  ChunkRequest rest = trial;
  rest.start_bit = first_end;
  const ChunkEnd result = InflateMarked(rest, out, end_bit);
  if (result != ChunkEnd::kBoundary)
    return false;
  *start_bit = first_end;
  *end = result;
  return true;
}

enum class Screen { kSkip, kFixedFinal, kTry };

// The cheap rejections of a place as a block start, before any trial decoding: the block type,
// a dynamic header's counts and code-length code, a stored block's length check; fixed blocks
// only before `fixed_end`, and then by a dry run (kFixedFinal: one that ends in a final block,
// taken only when nothing better is found). `*type` is the block type read there.
Screen ScreenStart(const ChunkRequest& request, uint64_t bit, uint64_t fixed_end, uint32_t* type) {
  uint64_t word;
  std::memcpy(&word, request.data + (bit >> 3), sizeof word);
  word >>= bit & 7;
  *type = (word >> 1) & 3;
  if (*type == 3 || (*type == 1 && bit >= fixed_end))
    return Screen::kSkip;
  if (*type == 1) {
    const DryRun dry = DryRunFixed(request, bit);
    return dry == DryRun::kRejected ? Screen::kSkip
           : dry == DryRun::kFinal  ? Screen::kFixedFinal
                                    : Screen::kTry;
  }
  if (*type == 2) {
    const uint32_t hlit = (word >> 3) & 31;
    const uint32_t hdist = (word >> 8) & 31;
    return hlit > 29 || hdist > 29 || !LengthCodeComplete(request.data, bit, word) ? Screen::kSkip
                                                                                   : Screen::kTry;
  }
  const uint64_t aligned = ((bit + 3 + 7) & ~uint64_t{7}) >> 3;
  if (aligned + 4 > request.size)
    return Screen::kSkip;
  const uint32_t len = request.data[aligned] | (request.data[aligned + 1] << 8);
  const uint32_t nlen = request.data[aligned + 2] | (request.data[aligned + 3] << 8);
  // Encoders pad with zero bits to the byte; requiring that here only narrows the search.
  const int padding = static_cast<int>(aligned * 8 - (bit + 3));
  return (len ^ 0xFFFF) != nlen || ((word >> 3) & ((1u << padding) - 1)) != 0 ? Screen::kSkip
                                                                              : Screen::kTry;
}

// Whether a final block that ended at `end_bit` ends where a gzip member would: at the input's
// end, or before a trailer and the next member's magic.
bool EndsLikeAMember(const ChunkRequest& request, uint64_t end_bit) {
  constexpr uint64_t kTailBytes = 64;
  const uint64_t after = (end_bit + 7) / 8;
  return (request.input_ends_here && after + kTailBytes >= request.size) ||
         (after + 10 <= request.size && request.data[after + 8] == 0x1F &&
          request.data[after + 9] == 0x8B);
}

// A start at `bit` whose final block ends where a member would. The same stored block read with
// another final flag (its padding bits taken as the header) decodes as well, and then on: such a
// start a few bits on wins.
void TakeMemberEnd(const ChunkRequest& request, uint64_t bit, uint64_t search_end,
                   MarkedOutput* out, uint64_t* start_bit, uint64_t* end_bit, ChunkEnd* end) {
  ChunkRequest trial = request;
  const uint64_t final_end = *end_bit;
  for (uint64_t later = bit + 1; later <= bit + 8 && later < search_end; ++later) {
    trial.start_bit = later;
    const ChunkEnd later_end = InflateMarked(trial, out, end_bit);
    if ((later_end == ChunkEnd::kBoundary && NextBlockDecodes(request, *end_bit)) ||
        (later_end == ChunkEnd::kFinal && *end_bit > final_end)) {
      *start_bit = later;
      *end = later_end;
      return;
    }
  }
  trial.start_bit = bit;
  *start_bit = bit;
  *end = InflateMarked(trial, out, end_bit);
}

}  // namespace

bool FindAndInflate(const ChunkRequest& request, uint64_t search_begin, uint64_t search_end,
                    MarkedOutput* out, uint64_t* start_bit, uint64_t* end_bit, ChunkEnd* end) {
  // A start from which decoding reaches the stop offset, and the block after that decodes too,
  // is taken at once: a false start almost never gets so far (one stored block can, inside
  // another's data). So is one whose final block ends where a gzip member would. One whose
  // decoding ends otherwise early is kept in reserve while the search goes on, since a false
  // start can end in a final block.
  // Fixed blocks are looked for near the range's start only (as the request says): a start
  // missed for it is found by the caller, who decodes the chunk again from the true boundary.
  const uint64_t fixed_end =
      search_begin + std::min(request.fixed_search_bits, search_end - search_begin);
  ChunkRequest trial = request;
  std::optional<uint64_t> reserve;
  std::optional<uint64_t> fixed_final;
  // Output of the trials so far: where starts that decode far but lead nowhere cost more than
  // the chunk would (inside a long block of runs, every place decodes a while), the search ends
  // without a start and the caller decodes on from the true boundary.
  uint64_t spent = 0;
  const uint64_t budget = request.output_limit == SIZE_MAX ? UINT64_MAX : 2 * request.output_limit;
  for (uint64_t bit = search_begin; bit < search_end; ++bit) {
    if (request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed)) {
      *end = ChunkEnd::kCancelled;
      return false;
    }
    if (spent > budget)
      break;
    uint32_t type = 0;
    const Screen screen = ScreenStart(request, bit, fixed_end, &type);
    if (screen == Screen::kSkip)
      continue;
    if (screen == Screen::kFixedFinal) {
      if (!fixed_final)
        fixed_final = bit;
      continue;
    }
    trial.start_bit = bit;
    const ChunkEnd result = InflateMarked(trial, out, end_bit);
    spent += out->OutputSize();
    if (result == ChunkEnd::kDataError)
      continue;
    if (result == ChunkEnd::kCancelled) {
      *end = result;
      return false;
    }
    if (result == ChunkEnd::kBoundary && NextBlockDecodes(request, *end_bit)) {
      if (type == 1 && FromSecondBlock(trial, out, start_bit, end_bit, end))
        return true;
      if (type == 1)
        InflateMarked(trial, out, end_bit);
      *start_bit = bit;
      *end = result;
      return true;
    }
    if (result == ChunkEnd::kFinal && EndsLikeAMember(request, *end_bit)) {
      TakeMemberEnd(request, bit, search_end, out, start_bit, end_bit, end);
      return true;
    }
    if (!reserve)
      reserve = bit;
  }
  // No start was taken at once: the first that decoded at all is, else the first fixed final
  // block; past the budget, or with neither, the range holds no start.
  const std::optional<uint64_t> taken = reserve ? reserve : fixed_final;
  if (spent > budget || !taken) {
    out->Clear();
    *end = ChunkEnd::kDataError;
    return false;
  }
  trial.start_bit = *taken;
  *start_bit = *taken;
  *end = InflateMarked(trial, out, end_bit);
  return true;
}

}  // namespace orvmodule
