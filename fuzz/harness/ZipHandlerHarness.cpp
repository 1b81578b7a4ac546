// Fuzz body: the zip handler on arbitrary bytes, through an in-memory IInStream: Open, every
// property of every item, and Extract into discarding streams, once with every entry streamed on
// the caller's thread and once decoded ahead on two workers: the two must agree. As the input
// chooses, the second worker cannot be started, or every fifth buffer cannot be had.
#include <vector>

#include "FuzzHarnesses.h"
#include "common/ComPtr.h"
#include "common/ScanLimit.h"
#include "interfaces/ArchiveInterfaces.h"
#include "support/MemoryInStream.h"
#include "support/RecordingExtractCallback.h"
#include "system/EngineResources.h"
#include "zip/ZipHandler.h"

int FuzzZipHandler(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint8_t options = data[0];
  // One handler streams every entry on the caller's thread, one decodes ahead on two workers.
  orvmodule::EngineOptions streaming;
  streaming.zip_decode_ahead = false;
  orvmodule::EngineOptions decoding_ahead;
  decoding_ahead.workers = 2;
  decoding_ahead.parallel_inflate_min_bytes = UINT64_MAX;
  ComPtr<IInArchive> handler(orvmodule::zip::CreateZipHandler(streaming));
  ComPtr<IInArchive> ahead_handler(orvmodule::zip::CreateZipHandler(decoding_ahead));
  // The input as a seekable stream; reads come in pieces of a size the input chooses.
  ComPtr<IInStream> stream(
      new testsupport::MemoryInStream(data + 1, size - 1, (options & 0x0F) * 3));
  if (handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr) != S_OK)
    return 0;
  FUZZ_CHECK(ahead_handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr) == S_OK);
  UInt32 items = 0;
  FUZZ_CHECK(handler->GetNumberOfItems(&items) == S_OK);
  FUZZ_CHECK(items <= size);  // every entry takes bytes of the input
  for (UInt32 index = 0; index < items; ++index) {
    for (PROPID id = 0; id <= kpidMethod; ++id) {
      PROPVARIANT value{};
      if (handler->GetProperty(index, id, &value) == S_OK) {
        if (value.vt == VT_BSTR)
          FUZZ_CHECK(value.bstrVal != nullptr);
        VariantClear(reinterpret_cast<VARIANTARG*>(&value));
      }
    }
  }
  PROPVARIANT beyond{};
  handler->GetProperty(items, kpidPath, &beyond);
  VariantClear(reinterpret_cast<VARIANTARG*>(&beyond));
  // Discarding streams; a password request is answered with a fixed password or refused, as
  // the input chooses.
  struct Outcome {
    HRESULT result;
    std::vector<int32_t> results;
    std::vector<uint64_t> sizes;
  };
  auto extract = [&](IInArchive* extracting) {
    ComPtr<testsupport::RecordingExtractCallback> callback(
        new testsupport::RecordingExtractCallback);
    callback->stream_options.discard = true;
    if ((options & 0x10) != 0)
      callback->password = u"password";
    const Int32 test_mode = (options & 0x20) != 0 ? 1 : 0;
    Outcome outcome{extracting->Extract(nullptr, 0xFFFFFFFF, test_mode, callback.Get()),
                    callback->OperationResults(),
                    {}};
    for (UInt32 index = 0; index < items; ++index)
      outcome.sizes.push_back(callback->ItemTotal(index));
    return outcome;
  };
  const Outcome streamed = extract(handler.Get());
  for (int32_t result : streamed.results)
    FUZZ_CHECK(result >= 0 && result <= kOpResultWrongPassword);
  unsigned buffers = 0;
  const orvmodule::ScopedEngineResourceFaults faults(
      [&](unsigned start) { return (options & 0x40) != 0 && start == 2; },
      [&](size_t) { return (options & 0x80) != 0 && ++buffers % 5 == 0; });
  const Outcome ahead = extract(ahead_handler.Get());
  FUZZ_CHECK(ahead.result == streamed.result);
  FUZZ_CHECK(ahead.results == streamed.results);
  FUZZ_CHECK(ahead.sizes == streamed.sizes);
  handler->Close();
  ahead_handler->Close();
  return 0;
}
