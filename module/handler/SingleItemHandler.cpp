// The frame of a handler whose archive is one item.
#include "handler/SingleItemHandler.h"

namespace orvmodule {

// Treats a held stream as an archive of exactly one item, so the item count follows from SetOpened
// and ResetOpened alone. Extract gives that count to RunExtraction, whose loop calls back into
// DecodeFile.
HRESULT SingleItemHandler::GetNumberOfItems(UInt32* num_items) {
  if (num_items == nullptr)
    return E_POINTER;
  *num_items = IsOpen() ? 1 : 0;
  return S_OK;
}

HRESULT SingleItemHandler::Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                                   IArchiveExtractCallback* callback) {
  // With nothing open, a listed index is refused with E_INVALIDARG, while a request for all items
  // runs over none.
  const UInt32 item_count = IsOpen() ? 1 : 0;
  return RunExtraction(indices, num_items, item_count, test_mode, callback, packed_size_,
                       [this](UInt32, ItemWriter& writer, Int32* op_result) {
                         // A new reader for each call lets a repeated index decode from offset 0
                         // with no leftover buffer or limit.
                         InStreamReader reader(stream_.Get());
                         HRESULT hr = reader.SeekTo(0);
                         if (FAILED(hr))
                           return hr;
                         return DecodeFile(reader, writer, op_result);
                       });
}

void SingleItemHandler::SetOpened(IInStream* stream, UInt64 packed_size) {
  stream_ = ComPtr<IInStream>(stream);
  packed_size_ = packed_size;
}

void SingleItemHandler::ResetOpened() {
  stream_.Reset();
  packed_size_ = 0;
}

}  // namespace orvmodule
