// The item-extraction loop that every handler's Extract runs, and the item writer it hands out.
#ifndef MODULE_HANDLER_EXTRACTDRIVER_H_
#define MODULE_HANDLER_EXTRACTDRIVER_H_

#include <cstddef>
#include <functional>
#include <string>

#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule {

// Where a handler writes one item's decoded bytes: the host's ISequentialOutStream, or nowhere
// when the host gave no stream (test mode, or an item it skips), in which case the data is still
// decoded so that its operation result is true.
//
// Thread safety: none; used on the thread that called Extract.
class ItemWriter {
 public:
  ItemWriter(ISequentialOutStream* stream, IArchiveExtractCallback* callback)
      : stream_(stream), callback_(callback) {}

  // Writes all `size` bytes, calling the stream again after a short write. A failed Write, or
  // one that takes no byte at all, stops the item (the failure, or E_FAIL, is returned).
  HRESULT Write(const void* data, size_t size);
  // Tells the host how far the input has been consumed (IProgress::SetCompleted); an error
  // result stops the run.
  HRESULT ReportProgress(UInt64 input_bytes_done);

  bool Discarding() const { return stream_ == nullptr; }
  UInt64 BytesWritten() const { return written_; }

 private:
  ISequentialOutStream* stream_;
  IArchiveExtractCallback* callback_;
  UInt64 written_ = 0;
};

// Decodes item `index` into `writer` and sets `*op_result` to its operation result. Returns a
// failure only for an error of the host (a stream or callback result), which stops Extract;
// problems of the archive's data are operation results, with S_OK returned.
using ItemDecoder = std::function<HRESULT(UInt32 index, ItemWriter& writer, Int32* op_result)>;

// Runs Extract's loop over the items named by `indices`/`num_items` (a null list with
// 0xFFFFFFFF items means all `item_count` items): for each, GetStream, PrepareOperation, the
// decoder, SetOperationResult, all on the calling thread. The first failing callback result
// (or host stream error) stops the loop and is returned. An index past `item_count` gives
// E_INVALIDARG before any callback. `total_input_bytes` goes to SetTotal once at the start.
// A C++ exception from a callback passes through; everything held is released by RAII.
HRESULT RunExtraction(const UInt32* indices, UInt32 num_items, UInt32 item_count, Int32 test_mode,
                      IArchiveExtractCallback* callback, UInt64 total_input_bytes,
                      const ItemDecoder& decode);

// Asks the extraction callback for a password through ICryptoGetTextPassword (found with
// QueryInterface). S_OK with `*password` set when the host gave one. A host that has no such
// interface is taken as refusing (E_ABORT); a refusal's failure result is returned as it is,
// and the caller stops Extract with it.
HRESULT QueryPassword(IArchiveExtractCallback* callback, std::u16string* password);

}  // namespace orvmodule

#endif  // MODULE_HANDLER_EXTRACTDRIVER_H_
