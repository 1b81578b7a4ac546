// BenchModule: the archive module, loaded by name as a host loads it, extracting from memory into
// discarding streams.
#ifndef BENCH_MODULE_BENCHRUN_H_
#define BENCH_MODULE_BENCHRUN_H_

#include <cstdint>
#include <vector>

#include "binding/ArchiveLibrary.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "support/RecordingExtractCallback.h"

namespace modulebench {

// Loads "7z.dll" once (the program exits when it cannot), so that every extraction's session
// finds it loaded. Thread safety: none.
class BenchModule {
 public:
  BenchModule();

  // Creates the handler of `class_id`, opens `archive` (not copied) with the scan limit and no
  // open callback, and extracts every item into streams that only count what they are given.
  // The callback, with the operation results and byte counts; null when the handler could not
  // be created or opened or Extract failed.
  ComPtr<testsupport::RecordingExtractCallback> ExtractAll(
      const GUID& class_id, const std::vector<uint8_t>& archive) const;
  // The same with a handler made by a factory linked in (its count 0), with the engine options
  // the benchmark compares.
  static ComPtr<testsupport::RecordingExtractCallback> ExtractAllWith(
      IInArchive* handler, const std::vector<uint8_t>& archive);

 private:
  ArchiveLibrary library_;
};

}  // namespace modulebench

#endif  // BENCH_MODULE_BENCHRUN_H_
