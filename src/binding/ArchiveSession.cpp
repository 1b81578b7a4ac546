// ArchiveSession: load, create the handler, open the input.
#include "binding/ArchiveSession.h"

#include "callbacks/OpenCallback.h"
#include "common/ScanLimit.h"

SessionFailure ArchiveSession::Open(const GUID& class_id, IInStream* input) {
  // The input is held from the start, so that a failed step leaves it held as well.
  input_ = ComPtr<IInStream>(input);
  const SessionFailure created = CreateHandler(class_id);
  if (created != SessionFailure::kNone)
    return created;
  // The open callback lives for this one call.
  ComPtr<OpenCallback> open_callback(new OpenCallback());
  return OpenArchive(input, &kMaxCheckStartPosition, open_callback.Get());
}

SessionFailure ArchiveSession::CreateHandler(const GUID& class_id) {
  if (!library_.Load(kArchiveLibraryName))
    return SessionFailure::kLoadLibrary;
  CreateObjectFunc create_object = library_.GetCreateObject();
  if (create_object == nullptr)
    return SessionFailure::kGetCreateObject;
  if (create_object(&class_id, &kIidInArchive, handler_.PutVoid()) != S_OK)
    return SessionFailure::kCreateHandler;
  return SessionFailure::kNone;
}

SessionFailure ArchiveSession::OpenArchive(IInStream* input, const UInt64* scan_limit,
                                           IArchiveOpenCallback* callback) {
  input_ = ComPtr<IInStream>(input);
  open_result_ = handler_->Open(input_.Get(), scan_limit, callback);
  return open_result_ == S_OK ? SessionFailure::kNone : SessionFailure::kOpenArchive;
}
