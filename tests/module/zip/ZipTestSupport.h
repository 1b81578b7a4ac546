// Helpers of the zip handler's tests: archives made by zip and python, the handler opened over
// them, and an extraction with a recording callback.
#ifndef TESTS_MODULE_ZIP_ZIPTESTSUPPORT_H_
#define TESTS_MODULE_ZIP_ZIPTESTSUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/ComPtr.h"
#include "common/ScanLimit.h"
#include "interfaces/ArchiveInterfaces.h"
#include "module/support/ModuleLoader.h"
#include "support/MemoryInStream.h"
#include "support/RecordingExtractCallback.h"

namespace ziptest {

// Runs tests/module/zip/zip_fixtures.py KIND OUTPUT [INPUT_DIR] and returns OUTPUT's bytes.
std::vector<uint8_t> PythonArchive(const std::string& kind, const std::filesystem::path& output,
                                   const std::filesystem::path& input_dir = {});

// Runs `zip ARGS` in `folder` (Info-ZIP, quiet) and returns the bytes of `archive`.
std::vector<uint8_t> InfoZipArchive(const std::filesystem::path& folder, const std::string& args,
                                    const std::filesystem::path& archive);

// A zip handler opened over a memory stream of `bytes`.
struct OpenedArchive {
  HRESULT open_result = E_FAIL;
  ComPtr<testsupport::MemoryInStream> stream;
  ComPtr<IInArchive> handler;
  uint32_t ItemCount() const;
};
// The suite's handler is the module's, or in a variant of the suite (ORV_ZIP_TEST_ENGINE, see
// tests/module/CMakeLists.txt) one linked in with the engine options the variant names.
OpenedArchive OpenArchive(const moduletest::LoadedModule& module, const std::vector<uint8_t>& bytes,
                          uint32_t max_read = 0, const UInt64* max_start = &kMaxCheckStartPosition);
// Opens `bytes` with `handler` (a new one, its count 0 or more).
OpenedArchive OpenWith(IInArchive* handler, const std::vector<uint8_t>& bytes,
                       uint32_t max_read = 0, const UInt64* max_start = &kMaxCheckStartPosition);

// Extract of all items (or `indices`) into a new recording callback, set up by `configure`.
struct Extraction {
  HRESULT result = E_FAIL;
  ComPtr<testsupport::RecordingExtractCallback> callback;
};
Extraction ExtractItems(
    IInArchive* handler, Int32 test_mode = 0,
    const std::function<void(testsupport::RecordingExtractCallback&)>& configure = nullptr,
    const std::vector<UInt32>& indices = {});

// UTF-8 of an item's path (a u16string on every system).
std::string Utf8(const std::u16string& text);

// Every item's path, in order.
std::vector<std::u16string> ItemPaths(IInArchive* handler);

// Files under `folder` (relative paths with '/', no folders) and their contents.
std::map<std::string, std::vector<uint8_t>> FilesUnder(const std::filesystem::path& folder);

// Writes a small tree of test files (text, binary, empty, nested) under `folder`.
void WriteInputTree(const std::filesystem::path& folder);

// FILETIME ticks of a Unix time.
uint64_t TicksFromUnix(int64_t seconds);

}  // namespace ziptest

#endif  // TESTS_MODULE_ZIP_ZIPTESTSUPPORT_H_
