// ArchiveSession: load, create the handler, open the input.
#include "binding/ArchiveSession.h"

#include "callbacks/OpenCallback.h"
#include "common/ScanLimit.h"

SessionFailure ArchiveSession::Open(const GUID& class_id, IInStream* input) {
  input_ = ComPtr<IInStream>(input);
  if (!library_.Load(kArchiveLibraryName))
    return SessionFailure::kLoadLibrary;
  CreateObjectFunc create_object = library_.GetCreateObject();
  if (create_object == nullptr)
    return SessionFailure::kGetCreateObject;
  if (create_object(&class_id, &kIidInArchive, handler_.PutVoid()) != S_OK)
    return SessionFailure::kCreateHandler;
  // The open callback lives for this one call.
  ComPtr<OpenCallback> open_callback(new OpenCallback());
  if (handler_->Open(input_.Get(), &kMaxCheckStartPosition, open_callback.Get()) != S_OK)
    return SessionFailure::kOpenArchive;
  return SessionFailure::kNone;
}
