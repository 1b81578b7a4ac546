// The file run: load, open, switch to the output folder, extract to disk, release, unload.
#include "entry/FileRun.h"

#include <vector>

#include "binding/ArchiveSession.h"
#include "callbacks/DefaultOutputName.h"
#include "callbacks/ExtractCallback.h"
#include "callbacks/Messages.h"
#include "common/ComPtr.h"
#include "fs/DirectoryChain.h"
#include "fs/PathSyntax.h"
#include "quorbase/QuorCurrentWorkingDirectory.h"
#include "quorbase/QuorFilePath.h"
#include "quorbase/QuorString.h"
#include "streams/FileInputStream.h"
#include "text/WideString.h"

namespace {

// `path` made absolute against the current working directory, or false.
bool ResolveFullPath(const WCHAR* path, WideString* full) {
  const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (needed == 0)
    return false;
  std::vector<WCHAR> buffer(needed);
  const DWORD written = GetFullPathNameW(path, needed, buffer.data(), nullptr);
  if (written == 0 || written >= needed)
    return false;
  full->AssignRange(buffer.data(), written);
  return true;
}

// The output file's path as a QuorFilePath; the string it is made from goes at once.
QuorFilePath OutputFilePath(const WCHAR* output_file_path) {
  QuorString text(output_file_path);
  return QuorFilePath(text, /*is_folder=*/false);
}

}  // namespace

int RunToFiles(const FileRunLock& /*held*/, const WCHAR* archive_path, const GUID& class_id,
               const WCHAR* output_file_path, const WCHAR* folder_path) {
  // Declared in the reverse of their release order: every way out restores the working
  // directory and releases the extract callback, and then the session releases the input stream
  // and the handler and unloads the library.
  ArchiveSession session;
  {
    ComPtr<FileInputStream> input(new FileInputStream());
    if (archive_path == nullptr || !input->File().OpenForReading(archive_path))
      return 1;
    if (session.Open(class_id, input.Get()) != SessionFailure::kNone)
      return 1;
  }
  IInArchive* handler = session.Handler();

  // Resolved once, here: the working directory changes below, and the output must land where
  // the host named it. Messages show the host's own text.
  WideString output_full_path;
  const bool has_output = output_file_path != nullptr;
  if (has_output && !ResolveFullPath(output_file_path, &output_full_path))
    return 1;
  // A device (NUL, CONOUT$, which resolve to \\.\NUL and \\.\CONOUT$) has no folder to make
  // or enter: it is written to where it is, with the working directory left alone. A zip's
  // items would have no folder to go to.
  const bool output_is_device = has_output && HasDevicePrefix(output_full_path.data());
  if (output_is_device && IsEqualGUID(class_id, kClsidZipHandler))
    return 1;
  const ScopedDefaultOutputName default_name(has_output ? output_full_path.data() : nullptr,
                                             output_file_path);

  ComPtr<ExtractCallback> extract_callback(new ExtractCallback());
  extract_callback->SetArchiveHandler(handler);
  extract_callback->SetOutputDirectory(folder_path);

  QuorCurrentWorkingDirectory working_directory;
  if (!output_is_device) {
    const QuorFilePath output_path = OutputFilePath(has_output ? output_full_path.data() : nullptr);
    const QuorString directory = output_path.GetDirectory();
    // Items with a path land under the output file's folder, so it must exist first.
    if (has_output)
      CreateDirectoryChain(directory.Text());
    // Without the output folder as working directory, items with a path would land under the
    // host's own working directory.
    if (!working_directory.ChangeWorkingDirectory(directory).Succeeded() &&
        folder_path == nullptr) {
      return 1;
    }
  }
  // Once, now that it is in place: every item that the archive names is made beneath it.
  extract_callback->OpenOutputFolder();

  const HRESULT extract_result = handler->Extract(/*indices=*/nullptr, /*numItems=*/0xFFFFFFFF,
                                                  /*testMode=*/0, extract_callback.Get());
  // A file still held means its data could not be written or the file not closed (a full
  // disk): the handler stopped without a result for the item, so nothing has been printed.
  if (extract_result != S_OK && extract_callback->FileStream() != nullptr) {
    PrintPiece(kErrorPrefix);
    PrintPiece(kExtractError);
  }
  // An item reported as failed fails the run; its message has been printed already.
  return extract_result == S_OK && !extract_callback->ItemFailed() ? 0 : 1;
}
