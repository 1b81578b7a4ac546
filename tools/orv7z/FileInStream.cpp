// IInStream over a C runtime file, and the open callback.
#include "orv7z/FileInStream.h"

#include "orv7z/System.h"

namespace orv7z {

HRESULT FileInStream::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (!(iid == kIidUnknown || iid == kIidSequentialInStream || iid == kIidInStream))
    return E_NOINTERFACE;
  *object = static_cast<IInStream*>(this);
  AddRef();
  return S_OK;
}

HRESULT FileInStream::Read(void* data, UInt32 size, UInt32* processedSize) {
  const size_t read = std::fread(data, 1, size, file_);
  if (processedSize != nullptr)
    *processedSize = static_cast<UInt32>(read);
  return read < size && std::ferror(file_) ? E_FAIL : S_OK;
}

HRESULT FileInStream::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
  // The archive library's origins are those of the C runtime: 0 start, 1 current, 2 end.
  static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (seekOrigin > 2)
    return STG_E_INVALIDFUNCTION;
  const int64_t position = SeekFile(file_, offset, kOrigins[seekOrigin]);
  if (position < 0)
    return E_INVALIDARG;  // before the start, or the system refused
  if (newPosition != nullptr)
    *newPosition = static_cast<UInt64>(position);
  return S_OK;
}

HRESULT OpenCallback::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (!(iid == kIidUnknown || iid == kIidArchiveOpenCallback))
    return E_NOINTERFACE;
  *object = static_cast<IArchiveOpenCallback*>(this);
  AddRef();
  return S_OK;
}

}  // namespace orv7z
