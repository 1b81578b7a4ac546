// The frame of a handler whose archive is one item.
#include "handler/SingleItemHandler.h"

#include "handler/PropVariant.h"

namespace orvmodule {

// Answers for the one item out of state that SetOpened fills and Close empties, with the held
// stream itself serving as the open flag. Count and property queries use only the stored values.
// Extract alone reads the stream, through a callback given to RunExtraction that rewinds and calls
// DecodeFile.
HRESULT SingleItemHandler::Close() {
  stream_.Reset();
  packed_size_ = 0;
  item_ = {};
  return S_OK;
}

HRESULT SingleItemHandler::GetNumberOfItems(UInt32* num_items) {
  if (num_items == nullptr)
    return E_POINTER;
  *num_items = IsOpen() ? 1 : 0;
  return S_OK;
}

HRESULT SingleItemHandler::GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) {
  if (value == nullptr)
    return E_POINTER;
  // Emptied before the open and index checks, so those failures and unknown ids leave VT_EMPTY,
  // not stale data.
  SetPropEmpty(value);
  if (!IsOpen() || index != 0)
    return E_INVALIDARG;
  switch (prop_id) {
    case kpidIsDir:
      SetPropBool(value, false);
      break;
    case kpidSize:
      // An unrecorded size stays VT_EMPTY, which keeps it distinct from a real size of 0.
      if (item_.size)
        SetPropUi8(value, *item_.size);
      break;
    case kpidPackSize:
      SetPropUi8(value, packed_size_);
      break;
    case kpidMTime:
      if (item_.modified)
        SetPropFileTime(value, *item_.modified);
      break;
    default:
      // No path, attributes or other times.
      break;
  }
  return S_OK;
}

HRESULT SingleItemHandler::Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                                   IArchiveExtractCallback* callback) {
  const UInt32 item_count = IsOpen() ? 1 : 0;
  return RunExtraction(indices, num_items, item_count, test_mode, callback, packed_size_,
                       [this](UInt32, ItemWriter& writer, Int32* op_result) {
                         InStreamReader reader(stream_.Get());
                         // The stream is kept between calls, so without this a second Extract
                         // would start wherever the first stopped.
                         HRESULT hr = reader.SeekTo(0);
                         if (FAILED(hr))
                           return hr;
                         return DecodeFile(reader, writer, op_result);
                       });
}

void SingleItemHandler::SetOpened(IInStream* stream, UInt64 packed_size,
                                  const SingleItemProperties& item) {
  stream_ = ComPtr<IInStream>(stream);
  packed_size_ = packed_size;
  item_ = item;
}

}  // namespace orvmodule
