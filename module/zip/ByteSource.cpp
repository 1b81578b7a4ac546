// ByteSource over the host's IInStream, and the exact-read helper.
#include "ByteSource.h"

#include <algorithm>

namespace zip {

HRESULT InStreamSource::Create(IInStream* stream, std::unique_ptr<InStreamSource>* source) {
  source->reset();
  std::unique_ptr<InStreamSource> created(new InStreamSource(stream));
  HRESULT hr = created->reader_.GetStreamSize(&created->size_);
  if (FAILED(hr))
    return hr;
  created->reader_.SetLimit(created->size_);
  *source = std::move(created);
  return S_OK;
}

InStreamSource::InStreamSource(IInStream* stream) : reader_(stream) {}

HRESULT InStreamSource::ReadAt(uint64_t offset, void* data, size_t size, size_t* bytes_read) {
  *bytes_read = 0;
  if (offset >= size_)
    return S_OK;
  size = static_cast<size_t>(std::min<uint64_t>(size, size_ - offset));
  if (!positioned_ || reader_.Position() != offset) {
    positioned_ = false;
    HRESULT hr = reader_.SeekTo(offset);
    if (FAILED(hr))
      return hr;
    positioned_ = true;
  }
  HRESULT hr = reader_.Read(data, size, bytes_read);
  if (FAILED(hr))
    positioned_ = false;
  return hr;
}

HRESULT ReadExactlyAt(ByteSource& source, uint64_t offset, void* data, size_t size) {
  size_t got = 0;
  HRESULT hr = source.ReadAt(offset, data, size, &got);
  if (FAILED(hr))
    return hr;
  return got == size ? S_OK : S_FALSE;
}

}  // namespace zip
