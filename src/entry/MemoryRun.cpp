// The in-memory run: load, open, extract into memory, hand the block over, release, unload.
#include "entry/MemoryRun.h"
#include "common/ScanLimit.h"

#include "binding/ArchiveLibrary.h"
#include "callbacks/ExtractCallback.h"
#include "callbacks/Messages.h"
#include "callbacks/OpenCallback.h"
#include "common/ComPtr.h"
#include "streams/MemoryInputStream.h"

namespace {

int Fail(const char* reason) {
  PrintPiece(kErrorPrefix);
  PrintPiece(reason);
  return 1;
}

}  // namespace

int RunInMemory(const void* data, uint32_t size, const GUID& class_id, void*& out,
                unsigned int& out_size) {
  // Declared in the reverse of their release order: every way out releases the extract
  // callback, then the input stream, then the handler, and unloads the library last.
  ArchiveLibrary library;
  if (!library.Load(kArchiveLibraryName))
    return Fail("Can not load 7-zip library");
  CreateObjectFunc create_object = library.GetCreateObject();
  if (create_object == nullptr)
    return Fail("Can not get CreateObject");

  ComPtr<IInArchive> handler;
  if (create_object(&class_id, &kIidInArchive, handler.PutVoid()) != S_OK) {
    return Fail("Can not get class object");
  }

  ComPtr<MemoryInputStream> input(new MemoryInputStream());
  // A null pointer is never read, whatever size came with it.
  input->SetBytes(data, data == nullptr ? 0 : size);

  {
    ComPtr<OpenCallback> open_callback(new OpenCallback());
    if (handler->Open(input.Get(), &kMaxCheckStartPosition, open_callback.Get()) != S_OK) {
      return Fail("Can not open file as archive");
    }
  }

  ComPtr<ExtractCallback> extract_callback(new ExtractCallback());
  extract_callback->SetMemoryMode(true);
  extract_callback->SetArchiveHandler(handler.Get());

  const HRESULT extract_result = handler->Extract(/*indices=*/nullptr, /*numItems=*/0xFFFFFFFF,
                                                  /*testMode=*/0, extract_callback.Get());

  // Whatever Extract returned, the host gets the newest item's block; the stream no longer
  // owns it, so releasing the stream below does not free it.
  if (MemoryOutputStream* stream = extract_callback->MemoryStream()) {
    out_size = static_cast<unsigned int>(stream->Written());
    out = stream->TakeBlock();
  } else {
    out = nullptr;
    out_size = 0;
  }

  if (extract_result != S_OK)
    return Fail("Extract Error");
  extract_callback->ReleaseMemoryStream();
  // An item reported as failed fails the run; its message has been printed already.
  return extract_callback->ItemFailed() ? 1 : 0;
}
