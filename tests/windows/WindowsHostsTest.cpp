// What Windows hosts meet beyond ordinary names: devices as the output file, item names that
// Windows keeps for devices, trims or does not allow, and an output folder past MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "Orv7ZipIntf.h"
#include "fileruns/FileRunTestSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using fileruns::Capture;
using fileruns::Outcome;
using fileruns::ReadTree;
using fileruns::Wide;

class WindowsHostsTest : public fileruns::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    testsupport::WriteFileText(temp_ / "data.txt", kData);
    const std::string data = testsupport::ShellQuote((temp_ / "data.txt").string());
    fileruns::RunShell("xz -k -c " + data + " >" +
                       testsupport::ShellQuote((temp_ / "data.txt.xz").string()));
    fileruns::RunShell("gzip -k -c " + data + " >" +
                       testsupport::ShellQuote((temp_ / "data.txt.gz").string()));
  }

  static constexpr char kData[] = "the data of every archive here\n";
};

TEST_F(WindowsHostsTest, ItemsThatWindowsCannotHoldAreRefused) {
  const char* const kNames[] = {
      // Device names, alone, before an extension or spaces, at any level.
      "CON", "nul.txt", "aux.txt", "com1.log", "LPT9", "Prn.tar.gz", "con .txt", "dir/con/x.txt",
      // Names that path text trims.
      "a.", "b ", "dir./x.txt", "folder /x.txt",
      // Characters that no Windows name may hold.
      "a*b.txt", "q?.txt", "l<t.txt", "g>t.txt", "p|pe.txt", "quo\"te.txt"};
  int run = 0;
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const fs::path zip = temp_ / ("names-" + std::to_string(run) + ".zip");
    fileruns::MakeZip(zip, {{.name = "first.txt", .data = kData}, {.name = name, .data = kData}});
    const fs::path folder = temp_ / ("out-" + std::to_string(run++));
    std::basic_string<WCHAR> folder_text = Wide(folder);
    const Outcome outcome = Capture([&] {
      return Orv7ZiplibIntf::UncompressUsing7ZToFolder(
          Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder_text.data());
    });
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed,
              "Error: Can not open output file" + folder.string() + "\\" + std::string(name));
    // The item before it is extracted; nothing at all is made for the refused one.
    EXPECT_EQ(ReadTree(folder), (std::map<std::string, std::string>{{"first.txt", kData}}));
  }
}

TEST_F(WindowsHostsTest, DeviceAsTheOutputFileIsWrittenTo) {
  EnterDirectory(temp_.path());
  const std::map<std::string, std::string> before = ReadTree(temp_.path());
  const std::basic_string<WCHAR> kOutputs[] = {L"NUL", L"nul", L"\\\\.\\NUL",
                                               Wide(temp_ / "sub" / "NUL")};
  for (std::basic_string<WCHAR> output : kOutputs) {
    SCOPED_TRACE(testsupport::Utf8(output.c_str()));
    for (const auto& [archive, type] :
         {std::pair{"data.txt.xz", Orv7ZiplibIntf::CompressionTypeXz},
          std::pair{"data.txt.gz", Orv7ZiplibIntf::CompressionTypeGzip}}) {
      const Outcome outcome = Capture([&] {
        return Orv7ZiplibIntf::UncompressUsing7ZToFile(Wide(temp_ / archive).c_str(), type,
                                                       output.data());
      });
      EXPECT_EQ(outcome.result, 0) << archive;
      EXPECT_EQ(outcome.printed, "") << archive;
    }
    const Outcome xz =
        Capture([&] { return UncompressXZ(Wide(temp_ / "data.txt.xz").c_str(), output.data()); });
    EXPECT_EQ(xz.result, 0);
    // No folder was made for the device, nor a file named as it.
    EXPECT_EQ(ReadTree(temp_.path()), before);
  }
}

TEST_F(WindowsHostsTest, ConsoleOutputIsOpenedAsTheDevice) {
  EnterDirectory(temp_.path());
  const std::map<std::string, std::string> before = ReadTree(temp_.path());
  // Whether this process has a console to write to (a headless Wine has none).
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  const bool has_console = console != INVALID_HANDLE_VALUE;
  if (has_console)
    CloseHandle(console);
  std::basic_string<WCHAR> output = L"CONOUT$";
  const Outcome outcome =
      Capture([&] { return UncompressXZ(Wide(temp_ / "data.txt.xz").c_str(), output.data()); });
  EXPECT_EQ(outcome.result, has_console ? 0 : 1);
  EXPECT_EQ(outcome.printed, has_console ? "" : "Error: Can not open output fileCONOUT$");
  // Neither a folder nor a file named CONOUT$ was made.
  EXPECT_EQ(ReadTree(temp_.path()), before);
}

TEST_F(WindowsHostsTest, ZipToADeviceExtractsNothing) {
  EnterDirectory(temp_.path());
  fileruns::MakeZip(temp_ / "tree.zip",
                    {{.name = "top.txt", .data = kData}, {.name = "sub/leaf.txt", .data = kData}});
  const std::map<std::string, std::string> before = ReadTree(temp_.path());
  std::basic_string<WCHAR> output = L"NUL";
  const Outcome outcome = Capture([&] {
    return Orv7ZiplibIntf::UncompressUsing7ZToFile(
        Wide(temp_ / "tree.zip").c_str(), Orv7ZiplibIntf::CompressionTypeZip, output.data());
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(ReadTree(temp_.path()), before);
}

// Windows itself enters a working directory past MAX_PATH only with the long-path opt-in; Wine
// takes one of this length without it (and fails on far longer ones), so here the run's own
// handling of such a folder is what is checked. Outside the fixture, whose listing of the
// temporary folder stops at MAX_PATH.
TEST(WindowsLongOutputFolderTest, FileRunIntoAFolderPastMaxPath) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "data.txt", "past MAX_PATH\n");
  fileruns::RunShell("xz -k " + testsupport::ShellQuote((dir / "data.txt").string()));
  fs::path folder = dir.path();
  for (char name = 'a'; Wide(folder).size() < 300; ++name)
    folder /= std::string(40, name);
  std::basic_string<WCHAR> output = Wide(folder / "data.txt");
  ASSERT_GT(output.size(), size_t{MAX_PATH});
  const Outcome outcome =
      Capture([&] { return UncompressXZ(Wide(dir / "data.txt.xz").c_str(), output.data()); });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  const std::vector<uint8_t> written =
      testsupport::ReadFileBytes(fs::path(L"\\\\?\\" + Wide(folder / "data.txt")));
  EXPECT_EQ(std::string(written.begin(), written.end()), "past MAX_PATH\n");
}

}  // namespace
