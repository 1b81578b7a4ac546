// The gzip handler: one item, the decompressed content of every member in the file.
#include "gzip/GzipHandler.h"

#include <algorithm>

#include "common/ScanLimit.h"
#include "gzip/GzipFileDecoder.h"
#include "gzip/GzipHeader.h"
#include "handler/ExtractDriver.h"
#include "handler/FileTime.h"
#include "handler/InStreamReader.h"
#include "handler/SingleItemHandler.h"

namespace orvmodule::gzip {

namespace {

// Enough for any header whose texts are of a usual length; a longer one streams through.
constexpr size_t kOpenBufferSize = 64 << 10;
// Open reads the first header within the scan limit, or within this many bytes when the limit
// is smaller, so that a name or comment without end cannot make Open read the whole input.
constexpr UInt64 kMinHeaderReach = 64 << 10;

// The item's size is not reported: ISIZE holds only the low 32 bits of a member's size and
// says nothing of the members after it, and the true size is known only by decoding. Its time is
// the first header's.
//
// Thread safety: none (one caller at a time). Holds a reference to the opened stream until
// Close or destruction.
class GzipHandler : public SingleItemHandler {
 public:
  explicit GzipHandler(const EngineOptions& options) : options_(options) {}

  HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* max_check_start_position,
                                 IArchiveOpenCallback* open_callback) override;

 protected:
  HRESULT DecodeFile(InStreamReader& reader, ItemWriter& writer, Int32* op_result) override {
    return DecodeGzipFile(reader, writer, options_, op_result);
  }

 private:
  const EngineOptions options_;
};

HRESULT GzipHandler::Open(IInStream* stream, const UInt64* max_check_start_position,
                          IArchiveOpenCallback* /*open_callback*/) {
  Close();
  if (stream == nullptr)
    return E_INVALIDARG;
  // A gzip file starts with a member header; nothing is searched for further in. Open accepts
  // the file only when that whole header is there and sound.
  InStreamReader reader(stream, kOpenBufferSize);
  HRESULT hr = reader.SeekTo(0);
  if (FAILED(hr))
    return hr;
  const UInt64 scan_limit =
      max_check_start_position != nullptr ? *max_check_start_position : kMaxCheckStartPosition;
  reader.SetLimit(std::max(scan_limit, kMinHeaderReach));
  GzipHeader header;
  HeaderStatus status = HeaderStatus::kOk;
  hr = ReadGzipHeader(reader, &header, &status);
  if (FAILED(hr))
    return hr;
  if (status != HeaderStatus::kOk)
    return S_FALSE;
  UInt64 packed_size = 0;
  hr = reader.GetStreamSize(&packed_size);
  if (FAILED(hr))
    return hr;
  SingleItemProperties item;
  // MTIME 0 means that the header has no time.
  if (header.mtime != 0)
    item.modified = FileTimeFromUnix(header.mtime);
  SetOpened(stream, packed_size, item);
  return S_OK;
}

}  // namespace

IInArchive* CreateGzipHandler(const EngineOptions& options) {
  return new GzipHandler(options);
}

}  // namespace orvmodule::gzip
