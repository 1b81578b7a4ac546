// OpenAndExtract: one whole handler run over bytes in memory, and archive producers for tests.
#ifndef TESTS_MODULE_SUPPORT_ARCHIVERUN_H_
#define TESTS_MODULE_SUPPORT_ARCHIVERUN_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "module/support/ModuleLoader.h"
#include "support/MemoryInStream.h"
#include "support/RecordingExtractCallback.h"

namespace moduletest {

struct RunOptions {
  uint32_t max_read = 0;  // cap on each Read of the archive (0: none)
  int32_t test_mode = 0;
  const UInt64* scan_limit = nullptr;  // Open's maxCheckStartPosition (null: the library's)
  // Applied to the extraction callback before Extract.
  std::optional<testsupport::RecordingExtractCallback::Failure> failure;
  testsupport::OutStreamOptions stream_options;
  // After Open, reads of the archive at or past this offset fail with `read_error`.
  uint64_t fail_reads_from = UINT64_MAX;
  HRESULT read_error = E_FAIL;
  // The items to extract (empty: all of them).
  std::vector<UInt32> indices;
  // The extraction callback hands out no streams (the host skips every item).
  bool null_streams = false;
  // The extraction callback's answer when asked for a password (none: it refuses).
  std::optional<std::u16string> password;
  // Called with the opened handler before Extract.
  std::function<void(IInArchive*)> after_open;
  // Makes the handler in place of the module's CreateObject: a handler factory linked into the
  // test, called with the engine options the test needs (a new handler with a count of 0).
  std::function<IInArchive*()> make_handler;
};

// Shorthands for the usual options.
RunOptions SmallReads(uint32_t max_read);
RunOptions TestMode();
RunOptions CallbackFailure(testsupport::CallbackEvent::Kind kind, int occurrence, HRESULT error);
RunOptions WriteFailure(uint64_t after_bytes, HRESULT error);

struct RunResult {
  HRESULT open = E_FAIL;
  HRESULT extract = E_FAIL;  // E_FAIL too when Open did not succeed (Extract is not called)
  UInt32 items = 0;
  std::vector<int32_t> results;
  std::vector<uint8_t> bytes;                    // item 0's bytes
  std::vector<std::vector<uint8_t>> item_bytes;  // every item's bytes, in item order
  bool on_caller_thread = true;
  ComPtr<testsupport::RecordingExtractCallback> callback;
  ComPtr<testsupport::MemoryInStream> stream;
};

// Creates the handler `class_id` (or the one of `options.make_handler`), opens `archive` (the
// library's scan limit unless given) and, when Open gives S_OK, extracts every item. The handler is
// released before it returns.
RunResult OpenAndExtract(const LoadedModule& module, const GUID& class_id,
                         const std::vector<uint8_t>& archive, const RunOptions& options = {});

// Runs `command` (a shell command line that reads standard input and writes standard output,
// such as "xz -6 -c") over `input`, and returns what it wrote. A failing command fails the test.
std::vector<uint8_t> Produce(const std::string& command, const std::vector<uint8_t>& input);

std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> parts);

}  // namespace moduletest

#endif  // TESTS_MODULE_SUPPORT_ARCHIVERUN_H_
