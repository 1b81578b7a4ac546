// The random-access byte input that the zip parser and the entry extractor read through.
#ifndef MODULE_ZIP_BYTESOURCE_H_
#define MODULE_ZIP_BYTESOURCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule::zip {

// A read-only run of bytes of a known size, read at any offset.
// Thread safety: none; used on one thread.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The number of bytes in the source.
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes at `offset`; `*bytes_read` is less than `size` only at the end of
  // the source. Returns the failure of the underlying input, or S_OK.
  virtual HRESULT ReadAt(uint64_t offset, void* data, size_t size, size_t* bytes_read) = 0;
};

// A ByteSource over the host's IInStream. Reads go straight into the caller's memory (no copy
// through a buffer of its own: the callers read in large chunks, or the few bytes of a header),
// calling Read again after a short read; a read that continues where the last one ended needs
// no Seek. Nothing at or past the stream's size (found at creation) is ever asked for.
// Ownership: holds a reference to the stream for its lifetime. Thread safety: none.
class InStreamSource : public ByteSource {
 public:
  // Finds the stream's size by seeking to its end; REQUIRES: `stream` is not null.
  static HRESULT Create(IInStream* stream, std::unique_ptr<InStreamSource>* source);
  ~InStreamSource() override = default;
  InStreamSource(const InStreamSource&) = delete;
  InStreamSource& operator=(const InStreamSource&) = delete;

  uint64_t Size() const override { return size_; }
  HRESULT ReadAt(uint64_t offset, void* data, size_t size, size_t* bytes_read) override;

 private:
  InStreamSource(IInStream* stream, uint64_t size) : stream_(stream), size_(size) {}

  ComPtr<IInStream> stream_;
  uint64_t size_;
  uint64_t position_ = UINT64_MAX;  // the stream's position; unknown until the first seek
};

// Reads exactly `size` bytes at `offset`: S_FALSE when the source ends first.
HRESULT ReadExactlyAt(ByteSource& source, uint64_t offset, void* data, size_t size);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_BYTESOURCE_H_
