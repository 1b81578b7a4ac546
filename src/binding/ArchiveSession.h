// ArchiveSession: the archive library of one run, the handler it made and the archive it opened.
#ifndef SRC_BINDING_ARCHIVESESSION_H_
#define SRC_BINDING_ARCHIVESESSION_H_

#include "binding/ArchiveLibrary.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"

// The step at which ArchiveSession::Open stopped; kNone when the archive is open.
enum class SessionFailure {
  kNone,
  kLoadLibrary,      // the archive library could not be loaded
  kGetCreateObject,  // it has no CreateObject entry
  kCreateHandler,    // CreateObject gave no IInArchive for the class id
  kOpenArchive,      // the handler's Open did not return S_OK
};

// Loads the archive library, creates one handler and opens one input stream with it: the
// prelude of every run, whose caller then extracts through Handler().
//
// Ownership: holds the library, the handler and the input stream until destroyed. The members
// are declared in the order that destruction reverses: the input stream is released first, then
// the handler, and the library is unloaded last, after everything it made is gone. Whatever the
// caller makes from the handler (an extract callback holding it) must be released before the
// session, so it is declared after it. Not copyable.
// Thread safety: none; used on one thread.
class ArchiveSession {
 public:
  ArchiveSession() = default;
  ArchiveSession(const ArchiveSession&) = delete;
  ArchiveSession& operator=(const ArchiveSession&) = delete;

  // Keeps a reference to `input`, loads "7z.dll" (kArchiveLibraryName), creates the handler of
  // `class_id` and opens `input` with it, with an OpenCallback and kMaxCheckStartPosition as the
  // scan limit. Returns the step that failed, or kNone; what was made before a failure stays
  // held until the session is destroyed.
  // REQUIRES: called once; `input` is not null.
  SessionFailure Open(const GUID& class_id, IInStream* input);

  // The steps of Open, for a caller that opens with a scan limit or open callback of its own.
  // CreateHandler loads the library and creates the handler of `class_id`; OpenArchive keeps a
  // reference to `input` and opens it with the handler, passing `scan_limit` and `callback` (each
  // may be null) as they are. Each returns the step that failed, or kNone.
  // REQUIRES: CreateHandler once, then OpenArchive at most once, after it succeeded.
  SessionFailure CreateHandler(const GUID& class_id);
  SessionFailure OpenArchive(IInStream* input, const UInt64* scan_limit,
                             IArchiveOpenCallback* callback);
  // The result of the handler's Open (S_OK before OpenArchive).
  HRESULT OpenResult() const { return open_result_; }

  // The handler that CreateObject made; null before that step.
  IInArchive* Handler() const { return handler_.Get(); }

 private:
  ArchiveLibrary library_;
  ComPtr<IInArchive> handler_;
  ComPtr<IInStream> input_;
  HRESULT open_result_ = S_OK;
};

#endif  // SRC_BINDING_ARCHIVESESSION_H_
