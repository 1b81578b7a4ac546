// SingleItemHandler: the frame of a handler whose archive is one item, the decoded whole file.
#ifndef MODULE_HANDLER_SINGLEITEMHANDLER_H_
#define MODULE_HANDLER_SINGLEITEMHANDLER_H_

#include <optional>

#include "common/ComPtr.h"
#include "handler/ExtractDriver.h"
#include "handler/HandlerBase.h"
#include "handler/InStreamReader.h"

namespace orvmodule {

// What a single-item file tells of its item when it is opened; each is absent when the file does
// not record it. The item never has a path (the name a file may store is its own, not a path to
// extract to) and is never a folder.
struct SingleItemProperties {
  std::optional<UInt64> size;        // the decoded size in bytes
  std::optional<FILETIME> modified;  // the modification time, UTC
};

// Holds the opened stream, its size and the item's properties; answers Close, the item count and
// every item property; and extracts the one item by decoding the stream from its start with
// DecodeFile. A format implements Open (calling SetOpened once the file is accepted, after
// Close) and DecodeFile.
//
// Thread safety: none (one caller at a time). Holds a reference to the opened stream until
// Close or destruction.
class SingleItemHandler : public HandlerBase {
 public:
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* num_items) override;
  HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID prop_id, PROPVARIANT* value) override;
  HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 num_items, Int32 test_mode,
                                    IArchiveExtractCallback* callback) override;

 protected:
  // Decodes the whole file from `reader`, positioned at its start, into `writer`.
  virtual HRESULT DecodeFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) = 0;

  // The file `stream` of `packed_size` bytes is open, with `item` known of its one item.
  void SetOpened(IInStream* stream, UInt64 packed_size, const SingleItemProperties& item);
  bool IsOpen() const { return static_cast<bool>(stream_); }

 private:
  ComPtr<IInStream> stream_;
  UInt64 packed_size_ = 0;
  SingleItemProperties item_;
};

}  // namespace orvmodule

#endif  // MODULE_HANDLER_SINGLEITEMHANDLER_H_
