// The folder run through the real archive module: zip archives made by zip and python3's
// zipfile, extracted into a folder and compared file by file.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

using Orv7ZiplibIntf::CompressionType;
using Orv7ZiplibIntf::UncompressUsing7ZToFolder;

constexpr CompressionType kZip = Orv7ZiplibIntf::CompressionTypeZip;

class FolderRunTest : public RunTest {
 protected:
  // A source tree of files and folders, zipped by the zip tool into `zip`.
  void MakeSourceTree(const fs::path& source) {
    fs::create_directories(source / "docs" / "deep" / "er");
    fs::create_directories(source / "empty");
    testsupport::WriteFileBytes(source / "big.bin", testsupport::MakeTestData(1 << 20, 3));
    testsupport::WriteFileBytes(source / "random.bin", testsupport::MakeTestData(70000, 4, false));
    testsupport::WriteFileText(source / "docs" / "notes.txt", "notes\n");
    testsupport::WriteFileText(source / "docs" / "deep" / "er" / "leaf.txt", "leaf");
    testsupport::WriteFileText(source / "zero.txt", "");
    testsupport::WriteFileText(source / "caf\xC3\xA9.txt", "accent");
  }

  Outcome ExtractFolder(const fs::path& zip, const std::basic_string<WCHAR>& folder,
                        CompressionType type = kZip) {
    std::basic_string<WCHAR> folder_text = folder;
    return Capture(
        [&] { return UncompressUsing7ZToFolder(Wide(zip).c_str(), type, folder_text.data()); });
  }
};

TEST_F(FolderRunTest, ExtractsTheTreeIntoNewParents) {
  const fs::path source = temp_ / "source";
  MakeSourceTree(source);
  const fs::path zip = temp_ / "tree.zip";
  RunShell("cd " + testsupport::ShellQuote(source.string()) + " && zip -q -r " +
           testsupport::ShellQuote(zip.string()) + " .");
  const fs::path target = temp_ / "a" / "b" / "target";
  const Outcome outcome = ExtractFolder(zip, Wide(target));
  EXPECT_EQ(outcome.result, 0);
  // Folder entries are announced as extracted like files, so nothing is printed.
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(ReadTree(target), ReadTree(source));
}

TEST_F(FolderRunTest, TimesAndAttributesOfTheEntries) {
  const fs::path zip = temp_ / "dated.zip";
  MakeZip(zip, {{.name = "plain.txt", .data = "p", .date = {2019, 1, 2, 3, 4, 6}},
                {.name = "readonly.txt", .data = "r", .mode = 0100444, .dos = 1},
                {.name = "script.sh", .data = "s", .mode = 0100755}});
  const fs::path target = temp_ / "out";
  EXPECT_EQ(ExtractFolder(zip, Wide(target)).result, 0);
  // DOS times are local times; the expected value is computed the same way.
  std::tm local = {};
  local.tm_year = 2019 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 3;
  local.tm_min = 4;
  local.tm_sec = 6;
  local.tm_isdst = -1;
  struct stat status;
  ASSERT_EQ(stat((target / "plain.txt").string().c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, std::mktime(&local));
  ASSERT_EQ(stat((target / "readonly.txt").string().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0222, 0u);
  ASSERT_EQ(stat((target / "script.sh").string().c_str(), &status), 0);
  EXPECT_NE(status.st_mode & 0200, 0u);
}

TEST_F(FolderRunTest, FolderPathForms) {
  const fs::path zip = temp_ / "one.zip";
  MakeZip(zip, {{.name = "x/y.txt", .data = "why"}});
  const std::map<std::string, std::string> expected = {{"x", "<dir>"}, {"x/y.txt", "why"}};
  // With or without a final separator of either kind, relative or absolute.
  EXPECT_EQ(ExtractFolder(zip, Wide(temp_ / "plain")).result, 0);
  EXPECT_EQ(ReadTree(temp_ / "plain"), expected);
  EXPECT_EQ(ExtractFolder(zip, Wide(temp_ / "slash") + OLESTR("/")).result, 0);
  EXPECT_EQ(ReadTree(temp_ / "slash"), expected);
  EXPECT_EQ(ExtractFolder(zip, Wide(temp_ / "backslash") + OLESTR("\\")).result, 0);
  EXPECT_EQ(ReadTree(temp_ / "backslash"), expected);
  EnterDirectory(temp_.path());
  EXPECT_EQ(ExtractFolder(zip, OLESTR("relative\\inner")).result, 0);
  EXPECT_EQ(ReadTree(temp_ / "relative" / "inner"), expected);
  // Extracting again over the same tree replaces the files.
  testsupport::WriteFileText(temp_ / "plain" / "x" / "y.txt", "changed");
  EXPECT_EQ(ExtractFolder(zip, Wide(temp_ / "plain")).result, 0);
  EXPECT_EQ(ReadTree(temp_ / "plain"), expected);
}

TEST_F(FolderRunTest, TypeNullAndUnmakeableFolders) {
  const fs::path zip = temp_ / "t.zip";
  MakeZip(zip, {{.name = "t.txt", .data = "t"}});
  testsupport::WriteFileText(temp_ / "file", "a file");
  // A type other than zip makes the folder and nothing else.
  Outcome outcome =
      ExtractFolder(zip, Wide(temp_ / "made" / "by" / "xz"), Orv7ZiplibIntf::CompressionTypeXz);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_TRUE(fs::is_empty(temp_ / "made" / "by" / "xz"));
  // No folder path: nothing done.
  EXPECT_EQ(UncompressUsing7ZToFolder(Wide(zip).c_str(), kZip, nullptr), 0);
  // A folder that can be neither found nor made: nothing extracted, so a failure.
  outcome = ExtractFolder(zip, Wide(temp_ / "file" / "below"));
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "");
  // The folder path names a file: the item cannot be made under it.
  outcome = ExtractFolder(zip, Wide(temp_ / "file"));
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed,
            "Error: Can not open output file" + (temp_ / "file").string() + "\\t.txt");
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "file"),
            std::vector<uint8_t>({'a', ' ', 'f', 'i', 'l', 'e'}));
}

TEST_F(FolderRunTest, MissingAndDamagedArchives) {
  const fs::path zip = temp_ / "good.zip";
  MakeZip(zip, {{.name = "first.txt", .data = Repeat("first", 1000)},
                {.name = "second.txt", .data = "second"}});
  auto bytes = testsupport::ReadFileBytes(zip);
  // Truncated: the central directory is gone.
  testsupport::WriteFileBytes(temp_ / "truncated.zip",
                              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
  Outcome outcome = ExtractFolder(temp_ / "truncated.zip", Wide(temp_ / "t"));
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "");
  outcome = ExtractFolder(temp_ / "missing.zip", Wide(temp_ / "m"));
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_TRUE(fs::is_empty(temp_ / "m"));
}

}  // namespace
}  // namespace fileruns
