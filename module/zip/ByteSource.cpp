// ByteSource over the host's IInStream, and the exact-read helper.
#include "zip/ByteSource.h"

#include <algorithm>

namespace orvmodule::zip {
namespace {

// A single Read request stays well inside the interface's 32-bit size.
constexpr size_t kMaxReadRequest = 1u << 30;

}  // namespace

HRESULT InStreamSource::Create(IInStream* stream, std::unique_ptr<InStreamSource>* source) {
  source->reset();
  UInt64 size = 0;
  HRESULT hr = stream->Seek(0, FILE_END, &size);
  if (FAILED(hr))
    return hr;
  source->reset(new InStreamSource(stream, size));
  return S_OK;
}

HRESULT InStreamSource::ReadAt(uint64_t offset, void* data, size_t size, size_t* bytes_read) {
  *bytes_read = 0;
  if (offset >= size_)
    return S_OK;
  size = static_cast<size_t>(std::min<uint64_t>(size, size_ - offset));
  if (position_ != offset) {
    position_ = UINT64_MAX;
    if (offset > static_cast<uint64_t>(INT64_MAX))
      return E_INVALIDARG;
    UInt64 reached = 0;
    HRESULT hr = stream_->Seek(static_cast<Int64>(offset), FILE_BEGIN, &reached);
    if (FAILED(hr))
      return hr;
    if (reached != offset)
      return E_FAIL;
    position_ = offset;
  }
  auto* out = static_cast<uint8_t*>(data);
  while (*bytes_read < size) {
    const UInt32 request = static_cast<UInt32>(std::min(size - *bytes_read, kMaxReadRequest));
    UInt32 got = 0;
    HRESULT hr = stream_->Read(out + *bytes_read, request, &got);
    // A stream that claims more than it was asked for is not believed.
    if (FAILED(hr) || got > request) {
      position_ = UINT64_MAX;
      return FAILED(hr) ? hr : E_FAIL;
    }
    if (got == 0)
      break;
    *bytes_read += got;
    position_ += got;
  }
  return S_OK;
}

HRESULT ReadExactlyAt(ByteSource& source, uint64_t offset, void* data, size_t size) {
  size_t got = 0;
  HRESULT hr = source.ReadAt(offset, data, size, &got);
  if (FAILED(hr))
    return hr;
  return got == size ? S_OK : S_FALSE;
}

}  // namespace orvmodule::zip
