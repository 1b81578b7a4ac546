// orv7z test: every item decoded and checked by 7z.dll in its test mode, nothing written, as
// unzip -t and xz -t do.
#include <cstdio>
#include <string>
#include <vector>

#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/Formats.h"
#include "orv7z/ItemText.h"
#include "orv7z/OpenedArchive.h"
#include "orv7z/Progress.h"

namespace orv7z {
namespace {

// The extract callback of a test: no stream for any item (the handler decodes and discards),
// each item's result kept; progress from the handler's input bytes.
class TestCallback final : public RefCountedObject<TestCallback, IArchiveExtractCallback> {
 public:
  explicit TestCallback(ProgressMeter* meter) : meter_(meter) {}

  // One cast serves all three ids because IArchiveExtractCallback derives from IProgress, which
  // derives from IUnknown. For another id the caller's pointer stays null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == kIidUnknown || iid == kIidProgress || iid == kIidArchiveExtractCallback))
      return E_NOINTERFACE;
    *object = static_cast<IArchiveExtractCallback*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64 total) override {
    meter_->SetTotal(total);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* completed) override {
    if (completed != nullptr)
      meter_->Update(*completed);
    return S_OK;
  }
  // Succeeding with a null stream lets the handler go on without output. The index is kept because
  // SetOperationResult is not told which item it reports on.
  HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** stream, Int32) override {
    *stream = nullptr;
    current_ = index;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32) override { return S_OK; }
  // Pairs the result with the latest GetStream index, so it must arrive before the next GetStream:
  // index 4, then result 0, is stored as {4, 0}.
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 result) override {
    results_.push_back({current_, result});
    return S_OK;
  }

  struct Result {
    UInt32 index;
    Int32 result;
  };
  const std::vector<Result>& Results() const { return results_; }

 private:
  friend RefCountedObject<TestCallback, IArchiveExtractCallback>;
  ~TestCallback() = default;

  // Not owned: the meter must outlive the callback, as it does in RunTestCommand, where it is
  // declared first.
  ProgressMeter* meter_;
  UInt32 current_ = 0;
  std::vector<Result> results_;
};

}  // namespace

// Needs at least one argument, since arguments[0] is read unchecked; later ones are ignored.
int RunTestCommand(const Options& options, std::span<const std::string> arguments) {
  ProgressMeter meter(ProgressWanted(options.quiet), "orv7z: " + DisplayName(arguments[0], false));
  ArchiveInput input;
  if (const int status = input.Open(arguments[0], &meter); status != 0)
    return status;
  const ArchiveFormat* format = DetectFormatOfFile(input.File());
  if (format == nullptr)
    return RunFailed(input.Name(), "not an " + FormatNames() + " archive");
  OpenedArchive archive;
  std::string reason;
  if (!archive.Open(input, *format, &reason))
    return RunFailed(input.Name(), reason);

  ComPtr<TestCallback> callback(new TestCallback(&meter));
  // A null index list with the count 0xFFFFFFFF asks for all items. The outcome waits in hr so
  // that items finished before a stop are still listed.
  const HRESULT hr =
      archive.Handler()->Extract(nullptr, 0xFFFFFFFF, /*testMode=*/1, callback.Get());
  size_t failed = 0;
  for (const TestCallback::Result& result : callback->Results()) {
    const std::string name = ItemName(archive.Item(result.index), input, *format);
    std::printf("%-8s %s\n", result.result == kOpResultOk ? "OK" : "FAILED", name.c_str());
    if (result.result != kOpResultOk) {
      ++failed;
      std::printf("         %s\n", OperationResultText(result.result).c_str());
    }
  }
  std::fflush(stdout);
  // Tested before the failed count, so a stopped run reports its code even if items failed too.
  // The text takes 11 of the 16 bytes: "0x", eight digits and the terminating zero.
  if (hr != S_OK) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return RunFailed(input.Name(), std::string("testing stopped (result ") + code + ")");
  }
  // The total counts recorded results, not archive entries: two bad results among five give "2 of
  // 5".
  if (failed != 0) {
    return RunFailed(input.Name(), std::to_string(failed) + " of " +
                                       std::to_string(callback->Results().size()) +
                                       " items failed their check");
  }
  std::printf("No errors in %s\n", input.Name().c_str());
  return kExitSuccess;
}

}  // namespace orv7z
