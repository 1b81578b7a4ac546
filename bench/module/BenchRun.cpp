// BenchModule: a session per extraction over the module kept loaded.
#include "module/BenchRun.h"

#include <cstdio>
#include <cstdlib>

#include "binding/ArchiveSession.h"
#include "common/ScanLimit.h"
#include "support/MemoryInStream.h"

namespace modulebench {

BenchModule::BenchModule() {
  if (!library_.Load(kArchiveLibraryName)) {
    std::fprintf(stderr, "cannot load 7z.dll\n");
    std::exit(1);
  }
}

ComPtr<testsupport::RecordingExtractCallback> BenchModule::ExtractAll(
    const GUID& class_id, const std::vector<uint8_t>& archive) const {
  ArchiveSession session;
  // Any failure on the way returns an empty pointer, so a caller has to test it before reading
  // results or totals.
  if (session.CreateHandler(class_id) != SessionFailure::kNone)
    return {};
  ComPtr<testsupport::MemoryInStream> stream(
      new testsupport::MemoryInStream(archive.data(), archive.size()));
  if (session.OpenArchive(stream.Get(), &kMaxCheckStartPosition, /*callback=*/nullptr) !=
      SessionFailure::kNone)
    return {};
  ComPtr<testsupport::RecordingExtractCallback> callback(new testsupport::RecordingExtractCallback);
  callback->stream_options.discard = true;
  callback->password_interface = false;
  // A null index list with count UINT32_MAX asks for every item, and 0 means extract, not test.
  // S_OK says only that the run went through; a damaged item shows in the callback's operation
  // results, which the caller checks.
  if (session.Handler()->Extract(nullptr, UINT32_MAX, 0, callback.Get()) != S_OK)
    return {};
  return callback;
}

ComPtr<testsupport::RecordingExtractCallback> BenchModule::ExtractAllWith(
    IInArchive* made, const std::vector<uint8_t>& archive) {
  // Takes the first reference to a handler that arrives with count 0. It is released on return, so
  // the caller must not use `made` afterwards unless it holds a reference of its own.
  ComPtr<IInArchive> handler(made);
  ComPtr<testsupport::MemoryInStream> stream(
      new testsupport::MemoryInStream(archive.data(), archive.size()));
  if (handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr) != S_OK)
    return {};
  ComPtr<testsupport::RecordingExtractCallback> callback(new testsupport::RecordingExtractCallback);
  callback->stream_options.discard = true;
  callback->password_interface = false;
  // Kept in a variable so that Close also runs after a failed extraction.
  const HRESULT result = handler->Extract(nullptr, UINT32_MAX, 0, callback.Get());
  handler->Close();
  return result == S_OK ? callback : ComPtr<testsupport::RecordingExtractCallback>();
}

}  // namespace modulebench
