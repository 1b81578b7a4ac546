// OpenAndExtract and the producer runner.
#include "module/support/ArchiveRun.h"

#include <gtest/gtest.h>

#include "binding/ArchiveSession.h"
#include "common/ScanLimit.h"
#include "support/TestSupport.h"

namespace moduletest {

RunOptions SmallReads(uint32_t max_read) {
  RunOptions options;
  options.max_read = max_read;
  return options;
}

RunOptions TestMode() {
  RunOptions options;
  options.test_mode = 1;
  return options;
}

// Only records the failure. OpenAndExtract hands it to the extract callback once the archive is
// open, so it cannot disturb the open itself.
RunOptions CallbackFailure(testsupport::CallbackEvent::Kind kind, int occurrence, HRESULT error) {
  RunOptions options;
  options.failure = testsupport::RecordingExtractCallback::Failure{kind, occurrence, error};
  return options;
}

RunOptions WriteFailure(uint64_t after_bytes, HRESULT error) {
  RunOptions options;
  options.stream_options.fail_after = after_bytes;
  options.stream_options.fail_error = error;
  return options;
}

// The run comes back early when the module is not loaded, no handler is made or the open fails.
// Its callback is then still unset, so check `open` before reading anything that extraction fills
// in.
RunResult OpenAndExtract(const LoadedModule& module, const GUID& class_id,
                         const std::vector<uint8_t>& archive, const RunOptions& options) {
  RunResult run;
  if (!module.Loaded())
    return run;
  // The session of a run, with the scan limit and open callback of the test's choice.
  ArchiveSession session;
  // Keeps a handler from make_handler referenced until the function returns; `handler` below is a
  // plain pointer borrowed from this or from the session.
  ComPtr<IInArchive> made;
  run.stream = ComPtr<testsupport::MemoryInStream>(
      new testsupport::MemoryInStream(archive, options.max_read));
  ComPtr<testsupport::TrivialOpenCallback> open_callback(new testsupport::TrivialOpenCallback);
  // A null limit in the options selects the default, so the handler is never passed a null limit
  // from here.
  const UInt64* scan_limit =
      options.scan_limit != nullptr ? options.scan_limit : &kMaxCheckStartPosition;
  IInArchive* handler = nullptr;
  if (options.make_handler) {
    made = ComPtr<IInArchive>(options.make_handler());
    handler = made.Get();
    run.open = handler->Open(run.stream.Get(), scan_limit, open_callback.Get());
  } else {
    if (session.CreateHandler(class_id) != SessionFailure::kNone) {
      ADD_FAILURE() << "CreateObject failed";
      return run;
    }
    handler = session.Handler();
    session.OpenArchive(run.stream.Get(), scan_limit, open_callback.Get());
    run.open = session.OpenResult();
  }
  // Taken before the early return, so that a failed open reports its threads too.
  run.on_caller_thread = open_callback->AllOnCallerThread();
  if (run.open != S_OK)
    return run;
  EXPECT_EQ(handler->GetNumberOfItems(&run.items), S_OK);
  run.callback =
      ComPtr<testsupport::RecordingExtractCallback>(new testsupport::RecordingExtractCallback);
  run.callback->failure = options.failure;
  run.callback->stream_options = options.stream_options;
  run.callback->null_streams = options.null_streams;
  run.callback->password = options.password;
  if (options.after_open)
    options.after_open(handler);
  // Read failures are armed only now: the open, the item count and after_open have already run
  // without them.
  run.stream->FailReadsFrom(options.fail_reads_from, options.read_error);
  // An empty index list means every item, which the interface spells as null with UINT32_MAX; a
  // run over no items cannot be asked for this way.
  run.extract =
      options.indices.empty()
          ? handler->Extract(nullptr, UINT32_MAX, options.test_mode, run.callback.Get())
          : handler->Extract(options.indices.data(), static_cast<UInt32>(options.indices.size()),
                             options.test_mode, run.callback.Get());
  run.results = run.callback->OperationResults();
  run.bytes = run.callback->ItemBytes(0);
  // Goes over all items, not just those asked for, so positions match archive indices: with
  // indices {2}, the data is in item_bytes[2].
  for (UInt32 index = 0; index < run.items; ++index)
    run.item_bytes.push_back(run.callback->ItemBytes(index));
  run.on_caller_thread = run.on_caller_thread && run.callback->AllOnCallerThread();
  EXPECT_EQ(handler->Close(), S_OK);
  return run;
}

// The command goes to the shell unquoted, so it may carry options and quoted scripts. The
// redirections follow it, so in a pipeline both would bind to the last command.
std::vector<uint8_t> Produce(const std::string& command, const std::vector<uint8_t>& input) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "in", input);
  const int status =
      testsupport::RunCommand(command + " < " + testsupport::ShellQuote((dir / "in").string()) +
                              " > " + testsupport::ShellQuote((dir / "out").string()));
  EXPECT_EQ(status, 0) << command;
  return testsupport::ReadFileBytes(dir / "out");
}

std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace moduletest
