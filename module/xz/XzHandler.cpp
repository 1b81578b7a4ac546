// The xz handler: one item, the whole decompressed content of every stream in the file.
#include "xz/XzHandler.h"

#include "common/ScanLimit.h"
#include "handler/ExtractDriver.h"
#include "handler/InStreamReader.h"
#include "handler/SingleItemHandler.h"
#include "xz/XzFileDecoder.h"
#include "xz/XzFormat.h"

namespace orvmodule::xz {

namespace {

// The item's size is the total that the streams' indexes record, when the walk finds them all
// within the scan limit.
//
// Thread safety: none (one caller at a time). Holds a reference to the opened stream until
// Close or destruction.
class XzHandler : public SingleItemHandler {
 public:
  explicit XzHandler(const EngineOptions& options) : options_(options) {}

  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* max_check_start_position,
                                 IArchiveOpenCallback* open_callback) override;

 protected:
  HRESULT DecodeFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) override {
    return DecodeXzFile(reader, writer, options_, op_result);
  }

 private:
  const EngineOptions options_;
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
  SingleItemProperties item;
  if (known)
    item.size = size;
  SetOpened(stream, packed_size, item);
  return S_OK;
}

}  // namespace

IInArchive* CreateXzHandler(const EngineOptions& options) {
  return new XzHandler(options);
}

}  // namespace orvmodule::xz
