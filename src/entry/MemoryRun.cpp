// The in-memory run: load, open, extract into memory, hand the block over, release, unload.
#include "entry/MemoryRun.h"

#include "binding/ArchiveSession.h"
#include "callbacks/ExtractCallback.h"
#include "callbacks/Messages.h"
#include "common/ComPtr.h"
#include "streams/MemoryInputStream.h"

namespace {

int Fail(const char* reason) {
  PrintPiece(kErrorPrefix);
  PrintPiece(reason);
  return 1;
}

// What the run prints for the step at which the session stopped.
const char* SessionFailureReason(SessionFailure failure) {
  switch (failure) {
    case SessionFailure::kLoadLibrary:
      return "Can not load 7-zip library";
    case SessionFailure::kGetCreateObject:
      return "Can not get CreateObject";
    case SessionFailure::kCreateHandler:
      return "Can not get class object";
    case SessionFailure::kOpenArchive:
      return "Can not open file as archive";
    case SessionFailure::kNone:
      break;
  }
  return "";
}

}  // namespace

int RunInMemory(const void* data, uint32_t size, const GUID& class_id, void*& out,
                unsigned int& out_size) {
  // The extract callback is declared after the session, so that every way out releases it
  // first; the session then releases the input stream and the handler and unloads the library.
  ArchiveSession session;
  {
    ComPtr<MemoryInputStream> input(new MemoryInputStream());
    // A null pointer is never read, whatever size came with it.
    input->SetBytes(data, data == nullptr ? 0 : size);
    const SessionFailure failure = session.Open(class_id, input.Get());
    if (failure != SessionFailure::kNone)
      return Fail(SessionFailureReason(failure));
  }
  IInArchive* handler = session.Handler();

  ComPtr<ExtractCallback> extract_callback(new ExtractCallback());
  extract_callback->SetMemoryMode(true);
  extract_callback->SetArchiveHandler(handler);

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
    return Fail(kExtractError);
  extract_callback->ReleaseMemoryStream();
  // An item reported as failed fails the run; its message has been printed already.
  return extract_callback->ItemFailed() ? 1 : 0;
}
