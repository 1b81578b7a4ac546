// The xz handler: one item, the whole decompressed content of every stream in the file.
#include "xz/XzHandler.h"

#include "common/ExtractDriver.h"
#include "common/HandlerBase.h"
#include "common/InStreamReader.h"
#include "common/PropVariant.h"
#include "interfaces/ComPtr.h"
#include "xz/XzDecoder.h"
#include "xz/XzFormat.h"

namespace orvmodule::xz {

namespace {

// The index walk's read budget when the host gives no scan limit.
constexpr UInt64 kDefaultScanLimit = 0x800000;

// Thread safety: none (one caller at a time). Holds a reference to the opened stream until
// Close or destruction.
class XzHandler : public HandlerBase {
 public:
  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* max_check_start_position,
                                 IArchiveOpenCallback* open_callback) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* num_items) override;
  HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) override;
  HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                                    IArchiveExtractCallback* callback) override;

 private:
  ComPtr<IInStream> stream_;
  UInt64 packed_size_ = 0;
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
      max_check_start_position != nullptr ? *max_check_start_position : kDefaultScanLimit;
  bool known = false;
  UInt64 size = 0;
  HRESULT hr = ReadXzUncompressedSize(stream, budget, &known, &size);
  if (FAILED(hr))
    return hr;
  stream_ = ComPtr<IInStream>(stream);
  packed_size_ = packed_size;
  size_known_ = known;
  size_ = size;
  return S_OK;
}

HRESULT XzHandler::Close() {
  stream_.Reset();
  size_known_ = false;
  size_ = packed_size_ = 0;
  return S_OK;
}

HRESULT XzHandler::GetNumberOfItems(UInt32* num_items) {
  if (num_items == nullptr)
    return E_POINTER;
  *num_items = stream_ ? 1 : 0;
  return S_OK;
}

HRESULT XzHandler::GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) {
  if (value == nullptr)
    return E_POINTER;
  SetPropEmpty(value);
  if (!stream_ || index != 0)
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
      SetPropUi8(value, packed_size_);
      break;
    default:
      // No path, attributes or times: an xz file stores none.
      break;
  }
  return S_OK;
}

HRESULT XzHandler::Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                           IArchiveExtractCallback* callback) {
  const UInt32 item_count = stream_ ? 1 : 0;
  return RunExtraction(indices, num_items, item_count, test_mode, callback, packed_size_,
                       [this](UInt32, ItemWriter& writer, Int32* op_result) {
                         InStreamReader reader(stream_.Get());
                         HRESULT hr = reader.SeekTo(0);
                         if (FAILED(hr))
                           return hr;
                         return DecodeXzFile(reader, writer, op_result);
                       });
}

}  // namespace

}  // namespace orvmodule::xz

IInArchive* CreateXzHandler() {
  return new orvmodule::xz::XzHandler;
}
