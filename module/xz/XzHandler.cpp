// The xz handler: one item, the whole decompressed content of every stream in the file.
#include "xz/XzHandler.h"

#include "common/ScanLimit.h"
#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "handler/PropVariant.h"
#include "handler/SingleItemHandler.h"
#include "xz/XzFileDecoder.h"
#include "xz/XzFormat.h"

namespace orvmodule::xz {

namespace {

// The index walk's read budget when the host gives no scan limit.

// Thread safety: none (one caller at a time). Holds a reference to the opened stream until
// Close or destruction.
class XzHandler : public SingleItemHandler {
 public:
  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* max_check_start_position,
                                 IArchiveOpenCallback* open_callback) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) override;

 protected:
  HRESULT DecodeFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) override {
    return DecodeXzFile(reader, writer, op_result);
  }

 private:
  bool size_known_ = false;
  UInt64 size_ = 0;
};

HRESULT XzHandler::Open(IInStream* stream, const UInt64* max_check_start_position,
                        IArchiveOpenCallback* /*open_callback*/) {
  Close();
  if (stream == nullptr)
    return E_INVALIDARG;
  UInt64 packed_size = 0;
  {
    // An xz file starts with its stream header; nothing is searched for further in.
    InStreamReader reader(stream, kStreamHeaderSize);
    HRESULT hr = reader.SeekTo(0);
    if (FAILED(hr))
      return hr;
    bool enough = false;
    hr = reader.Ensure(kStreamHeaderSize, &enough);
    if (FAILED(hr))
      return hr;
    if (!enough || !IsStreamHeader(reader.Data()))
      return S_FALSE;
    hr = reader.GetStreamSize(&packed_size);
    if (FAILED(hr))
      return hr;
  }
  const UInt64 budget =
      max_check_start_position != nullptr ? *max_check_start_position : kMaxCheckStartPosition;
  bool known = false;
  UInt64 size = 0;
  HRESULT hr = ReadXzUncompressedSize(stream, budget, &known, &size);
  if (FAILED(hr))
    return hr;
  SetOpened(stream, packed_size);
  size_known_ = known;
  size_ = size;
  return S_OK;
}

HRESULT XzHandler::Close() {
  ResetOpened();
  size_known_ = false;
  size_ = 0;
  return S_OK;
}

HRESULT XzHandler::GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) {
  if (value == nullptr)
    return E_POINTER;
  SetPropEmpty(value);
  if (!IsOpen() || index != 0)
    return E_INVALIDARG;
  switch (prop_id) {
    case kpidIsDir:
      SetPropBool(value, false);
      break;
    case kpidSize:
      if (size_known_)
        SetPropUi8(value, size_);
      break;
    case kpidPackSize:
      SetPropUi8(value, PackedSize());
      break;
    default:
      // No path, attributes or times: an xz file stores none.
      break;
  }
  return S_OK;
}

}  // namespace

IInArchive* CreateXzHandler(const EngineOptions& /*options*/) {
  return new XzHandler;
}

}  // namespace orvmodule::xz
