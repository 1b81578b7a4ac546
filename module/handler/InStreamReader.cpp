// InStreamReader: one fixed buffer over the host's IInStream, never past the limit.
#include "handler/InStreamReader.h"

#include <algorithm>
#include <cstring>

namespace orvmodule {

// Serves bytes from one buffer whose unread part lies between begin_ and end_, while
// buffer_offset_ places the buffer in the stream. Fill is where the stream is read; Read and
// Ensure loop over it. The stream's own position has to stay at buffer_offset_ + end_, which is
// why SeekTo resets all three fields and GetStreamSize seeks back after its trip to the end.
InStreamReader::InStreamReader(IInStream* stream, size_t buffer_size)
    : stream_(stream), buffer_(new uint8_t[buffer_size]), size_(buffer_size) {
  stream_->AddRef();
}

InStreamReader::~InStreamReader() {
  stream_->Release();
}

HRESULT InStreamReader::SeekTo(UInt64 offset) {
  if (offset > static_cast<UInt64>(INT64_MAX))
    return E_INVALIDARG;
  UInt64 new_position = 0;
  HRESULT hr = stream_->Seek(static_cast<Int64>(offset), FILE_BEGIN, &new_position);
  if (FAILED(hr))
    return hr;
  if (new_position != offset)
    return E_FAIL;
  buffer_offset_ = offset;
  begin_ = end_ = 0;
  stream_ended_ = false;
  return S_OK;
}

HRESULT InStreamReader::GetStreamSize(UInt64* size) {
  // The stream's own position is just after the buffered bytes.
  const UInt64 stream_position = buffer_offset_ + end_;
  HRESULT hr = stream_->Seek(0, FILE_END, size);
  if (FAILED(hr))
    return hr;
  UInt64 back = 0;
  hr = stream_->Seek(static_cast<Int64>(stream_position), FILE_BEGIN, &back);
  if (FAILED(hr))
    return hr;
  return back == stream_position ? S_OK : E_FAIL;
}

HRESULT InStreamReader::Fill(bool* eof) {
  *eof = false;
  // With 8 buffered bytes from offset 100 and begin_ at 6, the last 2 bytes move to the front,
  // buffer_offset_ becomes 106 and end_ 2, so the next read still belongs at offset 108.
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    buffer_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  const UInt64 stream_position = buffer_offset_ + end_;
  UInt64 room = size_ - end_;
  // Compared before subtracting, because a limit already behind the position would wrap to a huge
  // unsigned room.
  if (limit_ <= stream_position) {
    room = 0;
  } else {
    room = std::min<UInt64>(room, limit_ - stream_position);
  }
  room = std::min<UInt64>(room, UINT32_MAX);
  if (room == 0) {
    // A full buffer is not the end; only the limit is.
    *eof = limit_ <= stream_position;
    return S_OK;
  }
  // Once a read has returned 0 bytes, the stream is not asked again until SeekTo clears the flag.
  if (stream_ended_) {
    *eof = true;
    return S_OK;
  }
  UInt32 got = 0;
  HRESULT hr = stream_->Read(buffer_.get() + end_, static_cast<UInt32>(room), &got);
  if (FAILED(hr))
    return hr;
  if (got > room)
    return E_FAIL;
  if (got == 0) {
    stream_ended_ = true;
    *eof = true;
  }
  end_ += got;
  return S_OK;
}

HRESULT InStreamReader::Read(void* data, size_t size, size_t* read) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    if (Available() == 0) {
      bool eof = false;
      HRESULT hr = Fill(&eof);
      if (FAILED(hr)) {
        *read = done;
        return hr;
      }
      if (Available() == 0 && eof)
        break;
    }
    const size_t count = std::min(size - done, Available());
    std::memcpy(out + done, Data(), count);
    Consume(count);
    done += count;
  }
  *read = done;
  return S_OK;
}

HRESULT InStreamReader::Ensure(size_t count, bool* enough) {
  // Without this clamp a larger count would loop forever, since Fill on a full buffer reads
  // nothing and leaves eof false. `*enough` then refers to the clamped count.
  count = std::min(count, size_);
  while (Available() < count) {
    bool eof = false;
    HRESULT hr = Fill(&eof);
    if (FAILED(hr))
      return hr;
    if (eof)
      break;
  }
  *enough = Available() >= count;
  return S_OK;
}

}  // namespace orvmodule
