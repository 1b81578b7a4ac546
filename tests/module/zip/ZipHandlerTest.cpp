// The zip handler through the loaded 7z.dll: archives made by Info-ZIP and python's zipfile,
// their items' properties and decompressed bytes, and damaged, hostile and refused cases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "module/zip/ZipTestSupport.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CallbackEvent;
using testsupport::ReadProperty;
using testsupport::RecordingExtractCallback;
using ziptest::ExtractItems;
using ziptest::OpenArchive;

constexpr uint32_t kUnixExtension = 0x8000;
constexpr uint32_t kDosDirectory = 0x10;

class ZipHandlerTest : public ::testing::Test {
 protected:
  // Checks that every file item of `opened` decompresses to the file of the same relative path
  // under `input` (after dropping `prefix` from the item's path), and returns how many matched.
  size_t ExpectItemsMatchFiles(const ziptest::OpenedArchive& opened, const fs::path& input,
                               const std::string& prefix = "") {
    auto files = ziptest::FilesUnder(input);
    ziptest::Extraction extraction = ExtractItems(opened.handler.Get());
    EXPECT_EQ(extraction.result, S_OK);
    EXPECT_TRUE(extraction.callback->AllOnCallerThread());
    std::vector<std::u16string> paths = ziptest::ItemPaths(opened.handler.Get());
    std::vector<int32_t> results = extraction.callback->OperationResults();
    EXPECT_EQ(results.size(), paths.size());
    size_t matched = 0;
    for (uint32_t i = 0; i < paths.size() && i < results.size(); ++i) {
      EXPECT_EQ(results[i], kOpResultOk) << ziptest::Utf8(paths[i]);
      if (ReadProperty(opened.handler.Get(), i, kpidIsDir).flag)
        continue;
      std::string path = ziptest::Utf8(paths[i]);
      if (path.rfind(prefix, 0) == 0)
        path = path.substr(prefix.size());
      auto it = files.find(path);
      if (it == files.end()) {
        ADD_FAILURE() << "unexpected item " << path;
        continue;
      }
      EXPECT_EQ(extraction.callback->ItemBytes(i), it->second) << path;
      EXPECT_EQ(ReadProperty(opened.handler.Get(), i, kpidSize).number, it->second.size());
      ++matched;
    }
    return matched;
  }

  testsupport::TempDir dir_;
  moduletest::LoadedModule module_;
};

// Info-ZIP archives of a tree, stored and deflated, read whole and a few bytes at a time.
TEST_F(ZipHandlerTest, InfoZipTreesDecompressToTheirFiles) {
  ziptest::WriteInputTree(dir_ / "in");
  struct Case {
    const char* options;
    uint32_t max_read;
  };
  for (const Case& c : {Case{"-0", 0}, Case{"-6", 0}, Case{"-9", 0}, Case{"-6", 3}}) {
    SCOPED_TRACE(std::string(c.options) + " max_read " + std::to_string(c.max_read));
    fs::remove(dir_ / "a.zip");
    auto bytes = ziptest::InfoZipArchive(
        dir_ / "in", std::string("-r ") + c.options + " ../a.zip .", dir_ / "a.zip");
    auto opened = OpenArchive(module_, bytes, c.max_read);
    ASSERT_EQ(opened.open_result, S_OK);
    // Four files and three folders (sub/, sub/deeper/, empty-folder/).
    EXPECT_EQ(opened.ItemCount(), 7u);
    EXPECT_EQ(ExpectItemsMatchFiles(opened, dir_ / "in"), 4u);
    // Nothing was asked of the stream outside the archive.
    EXPECT_LE(opened.stream->FurthestRequestedEnd(), bytes.size());
  }
}

#ifndef _WIN32  // compares with lstat's Unix mode of the source tree
// Paths, folder flags, Unix modes and modification times as Info-ZIP records them.
TEST_F(ZipHandlerTest, InfoZipPropertiesComeFromTheDirectory) {
  ziptest::WriteInputTree(dir_ / "in");
  fs::permissions(dir_ / "in" / "sub" / "random.bin", fs::perms(0640));
  auto bytes = ziptest::InfoZipArchive(dir_ / "in", "-r ../a.zip .", dir_ / "a.zip");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  std::vector<std::u16string> paths = ziptest::ItemPaths(opened.handler.Get());
  for (uint32_t i = 0; i < paths.size(); ++i) {
    std::string path = ziptest::Utf8(paths[i]);
    SCOPED_TRACE(path);
    struct stat st = {};
    ASSERT_EQ(::lstat((dir_ / "in" / path).c_str(), &st), 0);
    auto is_dir = ReadProperty(opened.handler.Get(), i, kpidIsDir);
    EXPECT_EQ(is_dir.vt, VT_BOOL);
    EXPECT_EQ(is_dir.flag, S_ISDIR(st.st_mode));
    EXPECT_NE(path.back(), '/');
    auto attrib = ReadProperty(opened.handler.Get(), i, kpidAttrib);
    EXPECT_EQ(attrib.vt, VT_UI4);
    EXPECT_EQ(attrib.number >> 16, st.st_mode & 0xFFFF);
    EXPECT_NE(attrib.number & kUnixExtension, 0u);
    EXPECT_EQ((attrib.number & kDosDirectory) != 0, S_ISDIR(st.st_mode));
    // The extended timestamp field holds the exact second.
    auto mtime = ReadProperty(opened.handler.Get(), i, kpidMTime);
    EXPECT_EQ(mtime.vt, VT_FILETIME);
    EXPECT_EQ(mtime.TimeTicks(), ziptest::TicksFromUnix(st.st_mtime));
    auto size = ReadProperty(opened.handler.Get(), i, kpidSize);
    EXPECT_EQ(size.vt, VT_UI8);
    if (!S_ISDIR(st.st_mode)) {
      EXPECT_EQ(size.number, static_cast<uint64_t>(st.st_size));
    }
  }
  EXPECT_EQ(
      ReadProperty(opened.handler.Get(), static_cast<uint32_t>(paths.size()), kpidPath).result,
      E_INVALIDARG);
}
#endif

// Attributes by host: DOS bits alone, or with the Unix mode above them and the Unix extension
// bit; folders get the folder bit; a link is a regular file; a Unix entry without a mode has none.
TEST_F(ZipHandlerTest, AttributesFollowTheHostThatMadeTheEntry) {
  auto bytes = ziptest::PythonArchive("attributes", dir_ / "attributes.zip");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  struct Expected {
    const char16_t* path;
    bool is_dir;
    uint32_t attributes;
  };
  const Expected expected[] = {
      {u"ro.txt", false, 0x01},
      {u"dosdir", true, kDosDirectory},
      {u"dirbit", true, kDosDirectory},
      {u"unix.txt", false, (0100644u << 16) | kUnixExtension},
      {u"nomode.txt", false, 0},
      {u"link", false, (0100777u << 16) | kUnixExtension},
      {u"unixdir", true, (040755u << 16) | kUnixExtension | kDosDirectory},
  };
  ASSERT_EQ(opened.ItemCount(), std::size(expected));
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(ReadProperty(opened.handler.Get(), i, kpidPath).text, expected[i].path);
    EXPECT_EQ(ReadProperty(opened.handler.Get(), i, kpidIsDir).flag, expected[i].is_dir) << i;
    EXPECT_EQ(ReadProperty(opened.handler.Get(), i, kpidAttrib).number, expected[i].attributes)
        << i;
  }
}

// Open, Close and a failed Open leave the handler without items; it opens again afterwards.
TEST_F(ZipHandlerTest, CloseAndFailedOpenLeaveNoItems) {
  auto bytes = ziptest::PythonArchive("attributes", dir_ / "attributes.zip");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  EXPECT_EQ(opened.handler->Close(), S_OK);
  EXPECT_EQ(opened.ItemCount(), 0u);
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback());
  EXPECT_NE(opened.handler->Extract(nullptr, UINT32_MAX, 0, callback.Get()), S_OK);
  EXPECT_TRUE(callback->Events().empty());
  ComPtr<testsupport::MemoryInStream> stream(new testsupport::MemoryInStream(bytes));
  EXPECT_EQ(opened.handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr), S_OK);
  EXPECT_EQ(opened.ItemCount(), 7u);
  ComPtr<testsupport::MemoryInStream> junk(
      new testsupport::MemoryInStream(testsupport::MakeTestData(1000, 3)));
  EXPECT_EQ(opened.handler->Open(junk.Get(), &kMaxCheckStartPosition, nullptr), S_FALSE);
  EXPECT_EQ(opened.ItemCount(), 0u);
}

// A symbolic link stored with -y is a regular file holding the link's text.
TEST_F(ZipHandlerTest, SymbolicLinkIsReportedAsAFileWithTheLinkText) {
  fs::create_directories(dir_ / "in");
  testsupport::WriteFileText(dir_ / "in" / "target.txt", "target");
  fs::create_symlink("target.txt", dir_ / "in" / "link");
  auto bytes = ziptest::InfoZipArchive(dir_ / "in", "-y ../a.zip link target.txt", dir_ / "a.zip");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  ASSERT_EQ(ziptest::ItemPaths(opened.handler.Get())[0], u"link");
  uint32_t attrib = static_cast<uint32_t>(ReadProperty(opened.handler.Get(), 0, kpidAttrib).number);
  EXPECT_TRUE(S_ISREG(attrib >> 16)) << std::hex << attrib;
  EXPECT_EQ((attrib >> 16) & 07777, 0777u);
  EXPECT_FALSE(ReadProperty(opened.handler.Get(), 0, kpidIsDir).flag);
  auto extraction = ExtractItems(opened.handler.Get());
  ASSERT_EQ(extraction.result, S_OK);
  std::vector<uint8_t> text = extraction.callback->ItemBytes(0);
  EXPECT_EQ(std::string(text.begin(), text.end()), "target.txt");
}

// Python's zipfile: every method, data descriptors, ZIP64 headers and records.
TEST_F(ZipHandlerTest, PythonArchivesOfEveryMethodAndLayout) {
  ziptest::WriteInputTree(dir_ / "tree");
  fs::create_directories(dir_ / "in");
  for (const char* name : {"text.txt", "empty.txt"})
    fs::copy(dir_ / "tree" / name, dir_ / "in" / name);
  fs::copy(dir_ / "tree" / "sub" / "random.bin", dir_ / "in" / "random.bin");
  struct Case {
    const char* kind;
    size_t items;
  };
  for (const Case& c : {Case{"methods", 12}, Case{"xz", 3}, Case{"descriptors", 3},
                        Case{"force_zip64", 3}, Case{"zip64", 12}}) {
    SCOPED_TRACE(c.kind);
    auto bytes = ziptest::PythonArchive(c.kind, dir_ / (std::string(c.kind) + ".zip"), dir_ / "in");
    for (uint32_t max_read : {0u, 7u}) {
      auto opened = OpenArchive(module_, bytes, max_read);
      ASSERT_EQ(opened.open_result, S_OK);
      ASSERT_EQ(opened.ItemCount(), c.items);
      // Items are "<method>/<name>" or plain names: compare by the last component.
      auto files = ziptest::FilesUnder(dir_ / "in");
      auto extraction = ExtractItems(opened.handler.Get());
      ASSERT_EQ(extraction.result, S_OK);
      std::vector<std::u16string> paths = ziptest::ItemPaths(opened.handler.Get());
      std::vector<int32_t> results = extraction.callback->OperationResults();
      ASSERT_EQ(results.size(), c.items);
      for (uint32_t i = 0; i < c.items; ++i) {
        std::string path = ziptest::Utf8(paths[i]);
        EXPECT_EQ(results[i], kOpResultOk) << path;
        EXPECT_EQ(extraction.callback->ItemBytes(i), files[fs::path(path).filename().string()])
            << path;
      }
    }
  }
}

TEST_F(ZipHandlerTest, ManyEntriesThroughZip64EndRecords) {
  auto bytes = ziptest::PythonArchive("many", dir_ / "many.zip");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  ASSERT_EQ(opened.ItemCount(), 70000u);
  EXPECT_EQ(ReadProperty(opened.handler.Get(), 69999, kpidPath).text, u"f069999");
  auto extraction = ExtractItems(opened.handler.Get(), 0, nullptr, {69999, 12});
  ASSERT_EQ(extraction.result, S_OK);
  EXPECT_EQ(extraction.callback->OperationResults(), (std::vector<int32_t>{0, 0}));
  auto get_streams = extraction.callback->EventsOf(CallbackEvent::kGetStream);
  ASSERT_EQ(get_streams.size(), 2u);
  EXPECT_EQ(get_streams[0].index, 69999u);
  EXPECT_EQ(get_streams[1].index, 12u);
  EXPECT_EQ(extraction.callback->ItemBytes(69999), (std::vector<uint8_t>{'6', '9', '9', '9', '9'}));
  EXPECT_EQ(extraction.callback->ItemBytes(12), (std::vector<uint8_t>{'1', '2'}));
}

// Names: flagged UTF-8, unflagged valid UTF-8, code page 437, and the Unicode path field, which
// counts only while its CRC matches the raw name.
TEST_F(ZipHandlerTest, NamesAreDecodedByFlagFieldAndContent) {
  auto bytes = ziptest::PythonArchive("names", dir_ / "names.zip");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  std::vector<std::u16string> expected = {
      u"plain.txt",         u"flagged-\u00e9\u4e2d.txt",    u"na\u00efve-\u00e4x.txt",
      u"RAW437-\u00f6.txt", u"unicode-\u00f1and\u00fa.txt", u"stale\u00a2\u00a3\u00a5.txt",
  };
  EXPECT_EQ(ziptest::ItemPaths(opened.handler.Get()), expected);
}

// Sets the C runtime's time zone for one scope (mktime's local time), and restores it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_zone_ = old != nullptr;
    saved_ = had_zone_ ? old : "";
    Set(zone);
  }
  ~ScopedTimeZone() { Set(had_zone_ ? saved_.c_str() : nullptr); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void Set(const char* zone) {
    // Without TZ the C runtime asks the system for its zone.
    testsupport::SetEnvironment("TZ", zone);
#ifdef _WIN32
    _tzset();
#else
    ::tzset();
#endif
  }
  bool had_zone_ = false;
  std::string saved_;
};

// Times: an NTFS field (exact), an extended timestamp (seconds), and a DOS time that is local
// time in the process's time zone.
TEST_F(ZipHandlerTest, ModificationTimesFromExtraFieldsAndLocalDosTime) {
  auto bytes = ziptest::PythonArchive("times", dir_ / "times.zip");
  uint64_t ntfs = 0;
  uint64_t ut = 0;
  uint64_t dos = 0;
  {
    ScopedTimeZone zone("XST5");  // five hours behind UTC, no daylight saving
    auto opened = OpenArchive(module_, bytes);
    ASSERT_EQ(opened.open_result, S_OK);
    ntfs = ReadProperty(opened.handler.Get(), 0, kpidMTime).TimeTicks();
    ut = ReadProperty(opened.handler.Get(), 1, kpidMTime).TimeTicks();
    dos = ReadProperty(opened.handler.Get(), 2, kpidMTime).TimeTicks();
  }
  EXPECT_EQ(ntfs, 132000000001234567u);
  EXPECT_EQ(ut, ziptest::TicksFromUnix(1600000000));
  // 2021-07-04 13:14:16 at UTC-5 is 18:14:16 UTC.
  EXPECT_EQ(dos, ziptest::TicksFromUnix(1625422456));
}

// Leading data: with offsets fixed by zip -A, and with offsets that do not count it; the scan
// limit bounds how far the archive may start.
TEST_F(ZipHandlerTest, ArchivesBehindAStubOpenWithinTheScanLimit) {
  ziptest::WriteInputTree(dir_ / "in");
  auto plain = ziptest::InfoZipArchive(dir_ / "in", "-r ../a.zip .", dir_ / "a.zip");
  std::vector<uint8_t> stub = testsupport::MakeTestData(5000, 9, /*compressible=*/false);
  std::vector<uint8_t> unfixed = stub;
  unfixed.insert(unfixed.end(), plain.begin(), plain.end());
  testsupport::WriteFileBytes(dir_ / "fixed.zip", unfixed);
  ASSERT_EQ(testsupport::RunCommand("zip -q -A " +
                                    testsupport::ShellQuote((dir_ / "fixed.zip").string())),
            0);
  auto fixed = testsupport::ReadFileBytes(dir_ / "fixed.zip");
  ASSERT_NE(fixed, unfixed);
  for (const auto* bytes : {&unfixed, &fixed}) {
    auto opened = OpenArchive(module_, *bytes, 5);
    ASSERT_EQ(opened.open_result, S_OK);
    EXPECT_EQ(ExpectItemsMatchFiles(opened, dir_ / "in"), 4u);
    const UInt64 too_small = 4999;
    EXPECT_NE(OpenArchive(module_, *bytes, 0, &too_small).open_result, S_OK);
    const UInt64 just_enough = 5000;
    EXPECT_EQ(OpenArchive(module_, *bytes, 0, &just_enough).open_result, S_OK);
    EXPECT_EQ(OpenArchive(module_, *bytes, 0, nullptr).open_result, S_OK);
  }
  const UInt64 zero = 0;
  EXPECT_EQ(OpenArchive(module_, plain, 0, &zero).open_result, S_OK);
}

// Tails: a comment that holds a record signature of its own, and data after the archive.
TEST_F(ZipHandlerTest, ArchivesWithCommentsAndTrailingDataOpen) {
  fs::create_directories(dir_ / "in");
  testsupport::WriteFileBytes(dir_ / "in" / "a.txt", testsupport::MakeTestData(5000, 8));
  auto commented = ziptest::PythonArchive("comment", dir_ / "c.zip", dir_ / "in");
  std::vector<uint8_t> trailing = commented;
  for (int i = 0; i < 300; ++i)
    trailing.push_back(static_cast<uint8_t>(i));
  for (const auto* bytes : {&commented, &trailing}) {
    auto opened = OpenArchive(module_, *bytes);
    ASSERT_EQ(opened.open_result, S_OK);
    EXPECT_EQ(ExpectItemsMatchFiles(opened, dir_ / "in"), 1u);
  }
}

}  // namespace
