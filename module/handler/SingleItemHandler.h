// SingleItemHandler: the frame of a handler whose archive is one item, the decoded whole file.
#ifndef MODULE_HANDLER_SINGLEITEMHANDLER_H_
#define MODULE_HANDLER_SINGLEITEMHANDLER_H_

#include "common/ComPtr.h"
#include "handler/ExtractDriver.h"
#include "handler/HandlerBase.h"
#include "handler/InStreamReader.h"

namespace orvmodule {

// Holds the opened stream and its size, answers the item count, and extracts the one item by
// decoding the stream from its start with DecodeFile. A format implements Open (calling
// SetOpened), Close (calling ResetOpened), GetProperty and DecodeFile.
//
// Thread safety: none (one caller at a time). Holds a reference to the opened stream until
// Close or destruction.
class SingleItemHandler : public HandlerBase {
 public:
  HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* num_items) override;
  HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                                    IArchiveExtractCallback* callback) override;

 protected:
  // Decodes the whole file from `reader`, positioned at its start, into `writer`.
  virtual HRESULT DecodeFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) = 0;

  void SetOpened(IInStream* stream, UInt64 packed_size);
  void ResetOpened();
  bool IsOpen() const { return static_cast<bool>(stream_); }
  UInt64 PackedSize() const { return packed_size_; }

 private:
  ComPtr<IInStream> stream_;
  UInt64 packed_size_ = 0;
};

}  // namespace orvmodule

#endif  // MODULE_HANDLER_SINGLEITEMHANDLER_H_
