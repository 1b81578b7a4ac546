// Archive making, opening and extraction helpers for the zip handler's tests.
#include "module/zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/PropertyReader.h"
#include "support/TestSupport.h"
#if defined(ORV_ZIP_TEST_ENGINE)
#include "zip/ZipHandler.h"
#endif

namespace ziptest {

namespace fs = std::filesystem;

// The script receives the kind, the output path and, only when given, the input folder. The paths
// are quoted but the kind is not, so it must be one plain word.
std::vector<uint8_t> PythonArchive(const std::string& kind, const fs::path& output,
                                   const fs::path& input_dir) {
  std::string command = "python3 ";
  command.append(testsupport::ShellQuote(ORV_ZIP_FIXTURES_SCRIPT));
  command.append(" ").append(kind);
  command.append(" ").append(testsupport::ShellQuote(output.string()));
  if (!input_dir.empty())
    command.append(" ").append(testsupport::ShellQuote(input_dir.string()));
  EXPECT_EQ(testsupport::RunCommand(command), 0) << command;
  return testsupport::ReadFileBytes(output);
}

// The shell enters the folder first, so item names are relative to it and "../a.zip" in the
// arguments lands beside it. The archive path is only read back, so it must name the file the
// arguments make zip write. As zip updates an existing archive, a caller reusing a path removes it
// first.
std::vector<uint8_t> InfoZipArchive(const fs::path& folder, const std::string& args,
                                    const fs::path& archive) {
  std::string command =
      "cd " + testsupport::ShellQuote(folder.string()) + " && zip -q " + args + " >/dev/null";
  EXPECT_EQ(testsupport::RunCommand(command), 0) << command;
  return testsupport::ReadFileBytes(archive);
}

// Asks the handler on each call, so the count follows a later Close or Open.
uint32_t OpenedArchive::ItemCount() const {
  UInt32 count = 0;
  EXPECT_EQ(handler->GetNumberOfItems(&count), S_OK);
  return count;
}

namespace {

#if defined(ORV_ZIP_TEST_ENGINE)
// The variants: 1, every entry streamed on the caller's thread; 2, four decode-ahead workers
// whatever the machine's cores; 3, every deflated entry streamed through the parallel inflate,
// in small chunks.
orvmodule::EngineOptions SuiteEngineOptions() {
  orvmodule::EngineOptions options;
  // A threshold at the maximum keeps variants 1 and 2 off the parallel inflate; variant 3 lowers
  // it to 0.
  options.parallel_inflate_min_bytes = UINT64_MAX;
  if (ORV_ZIP_TEST_ENGINE == 1) {
    options.zip_decode_ahead = false;
  } else if (ORV_ZIP_TEST_ENGINE == 2) {
    options.workers = 4;
  } else {
    options.zip_decode_ahead = false;
    options.workers = 2;
    // Equal to the worker count above, so two workers are enough to meet the minimum.
    options.parallel_inflate_min_workers = 2;
    options.parallel_inflate_min_bytes = 0;
    options.parallel_inflate_chunk_bytes = 1024;
  }
  return options;
}
#endif

}  // namespace

OpenedArchive OpenArchive(const moduletest::LoadedModule& module, const std::vector<uint8_t>& bytes,
                          uint32_t max_read, const UInt64* max_start) {
#if defined(ORV_ZIP_TEST_ENGINE)
  static_cast<void>(module);
  return OpenWith(orvmodule::zip::CreateZipHandler(SuiteEngineOptions()), bytes, max_read,
                  max_start);
#else
  ComPtr<IInArchive> handler = module.Handler(kClsidZipHandler);
  // Nothing is opened here, so callers check the open result before using the handler.
  if (!handler)
    return OpenedArchive();
  return OpenWith(handler.Get(), bytes, max_read, max_start);
#endif
}

// A read cap of 0 means whole reads, while 3 hands out at most three bytes at a time. The stream
// stays in the result so a test can ask afterwards how far it was read.
OpenedArchive OpenWith(IInArchive* handler, const std::vector<uint8_t>& bytes, uint32_t max_read,
                       const UInt64* max_start) {
  OpenedArchive opened;
  opened.handler = ComPtr<IInArchive>(handler);
  opened.stream =
      ComPtr<testsupport::MemoryInStream>(new testsupport::MemoryInStream(bytes, max_read));
  ComPtr<testsupport::TrivialOpenCallback> open_callback(new testsupport::TrivialOpenCallback());
  // Stored rather than expected to succeed, because some tests want a refusal.
  opened.open_result = opened.handler->Open(opened.stream.Get(), max_start, open_callback.Get());
  return opened;
}

Extraction ExtractItems(
    IInArchive* handler, Int32 test_mode,
    const std::function<void(testsupport::RecordingExtractCallback&)>& configure,
    const std::vector<UInt32>& indices) {
  Extraction extraction;
  extraction.callback =
      ComPtr<testsupport::RecordingExtractCallback>(new testsupport::RecordingExtractCallback());
  // Runs before Extract, so the callback is set up by the time the handler calls it.
  if (configure)
    configure(*extraction.callback.Get());
  // An empty list selects all items, through a null array and UINT32_MAX; otherwise the indices go
  // in the caller's order, such as 69999 before 12.
  extraction.result =
      indices.empty() ? handler->Extract(nullptr, UINT32_MAX, test_mode, extraction.callback.Get())
                      : handler->Extract(indices.data(), static_cast<UInt32>(indices.size()),
                                         test_mode, extraction.callback.Get());
  return extraction;
}

std::string Utf8(const std::u16string& text) {
  return testsupport::Utf8(std::basic_string<WCHAR>(text.begin(), text.end()));
}

// Element i is the path of item i, which callers use to pair paths with results.
std::vector<std::u16string> ItemPaths(IInArchive* handler) {
  UInt32 count = 0;
  EXPECT_EQ(handler->GetNumberOfItems(&count), S_OK);
  std::vector<std::u16string> paths;
  for (UInt32 i = 0; i < count; ++i) {
    testsupport::PropertyValue path = testsupport::ReadProperty(handler, i, kpidPath);
    EXPECT_EQ(path.vt, VT_BSTR);
    paths.push_back(path.text);
  }
  return paths;
}

std::map<std::string, std::vector<uint8_t>> FilesUnder(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The regular file check follows links, so links need their own test to be left out.
    if (entry.is_regular_file() && !entry.is_symlink()) {
      // Forward slashes on every platform let the keys match item paths.
      files[fs::relative(entry.path(), folder).generic_string()] =
          testsupport::ReadFileBytes(entry.path());
    }
  }
  return files;
}

// Tests expect 7 items and 4 matching files from this tree, so a change of shape changes their
// counts.
void WriteInputTree(const fs::path& folder) {
  fs::create_directories(folder / "sub" / "deeper");
  fs::create_directories(folder / "empty-folder");
  testsupport::WriteFileBytes(folder / "text.txt", testsupport::MakeTestData(300000, 1));
  testsupport::WriteFileBytes(folder / "sub" / "random.bin",
                              testsupport::MakeTestData(200000, 2, /*compressible=*/false));
  testsupport::WriteFileBytes(folder / "sub" / "deeper" / "small.txt",
                              testsupport::MakeTestData(10, 3));
  testsupport::WriteFileBytes(folder / "empty.txt", {});
}

// Shifts from the Unix epoch to the FILETIME epoch, then scales to 100-nanosecond ticks:
// 1600000000 gives 132444736000000000.
uint64_t TicksFromUnix(int64_t seconds) {
  return static_cast<uint64_t>((seconds + 11644473600) * 10000000);
}

}  // namespace ziptest
