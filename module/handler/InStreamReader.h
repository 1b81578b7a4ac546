// InStreamReader: buffered, bounded reading of the host's IInStream.
#ifndef MODULE_HANDLER_INSTREAMREADER_H_
#define MODULE_HANDLER_INSTREAMREADER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule {

// Reads the stream through one fixed buffer. The host's Read may hand out fewer bytes than asked
// at any time (a short read is not the end); only a successful Read of 0 bytes is the end of the
// stream. The reader never asks the stream for more than the buffer has room for, and never for
// bytes at or past the limit set with SetLimit, so a handler cannot read outside what it was
// given leave to read. A Read that claims more bytes than it was asked for is refused (E_FAIL).
//
// Memory: the buffer only (`buffer_size` bytes), whatever the stream holds.
// Thread safety: none. Ownership: holds a reference to the stream for its lifetime.
class InStreamReader {
 public:
  static constexpr size_t kDefaultBufferSize = 1 << 20;

  // REQUIRES: stream != nullptr, buffer_size > 0. Reading starts at the stream's current
  // position, which the reader takes as 0 until SeekTo gives it an absolute one.
  explicit InStreamReader(IInStream* stream, size_t buffer_size = kDefaultBufferSize);
  ~InStreamReader();
  InStreamReader(const InStreamReader&) = delete;
  InStreamReader& operator=(const InStreamReader&) = delete;

  // Moves to the absolute offset `offset` (from the stream's start) and drops the buffer.
  HRESULT SeekTo(UInt64 offset);
  // The stream's size, found with Seek(0, end); the reading position is kept.
  HRESULT GetStreamSize(UInt64* size);

  // No byte at or past the absolute offset `end` is ever requested (UINT64_MAX: no limit).
  void SetLimit(UInt64 end) { limit_ = end; }

  // Reads more bytes into the buffer after those not yet consumed (which move to its start).
  // `*eof` is set when nothing more can come: the stream ended, or the limit was reached.
  // At most one Read call is made, so a short read gives a short fill.
  HRESULT Fill(bool* eof);
  // The buffered bytes not yet consumed, starting at Position().
  const uint8_t* Data() const { return buffer_.get() + begin_; }
  size_t Available() const { return end_ - begin_; }
  // REQUIRES: count <= Available().
  void Consume(size_t count) { begin_ += count; }

  // Copies up to `size` bytes to `data`, reading until `size` bytes came or the stream ended;
  // `*read` is the number copied.
  HRESULT Read(void* data, size_t size, size_t* read);
  // Makes at least `count` bytes available if the stream has them (count <= buffer size);
  // `*enough` tells whether it did.
  HRESULT Ensure(size_t count, bool* enough);

  // The absolute offset of Data()[0].
  UInt64 Position() const { return buffer_offset_ + begin_; }
  size_t BufferSize() const { return size_; }

 private:
  IInStream* stream_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t size_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // Absolute offset of buffer_[0].
  UInt64 buffer_offset_ = 0;
  UInt64 limit_ = UINT64_MAX;
  bool stream_ended_ = false;
};

}  // namespace orvmodule

#endif  // MODULE_HANDLER_INSTREAMREADER_H_
