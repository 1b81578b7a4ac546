// A folder run whose items' disk paths are longer than MAX_PATH (260 UTF-16 units), into a folder
// named in the ordinary form and in the extended form (\\?\), which Windows takes past MAX_PATH
// without the long-path setting (Wine opens long ordinary paths as Windows does with the setting
// on). The items are extracted where their paths say, and nothing is written anywhere else (not
// beside the output folder, not in the working directory).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "Orv7ZipIntf.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ShellQuote;

// The path in the extended-length form, which the C runtime's file functions need past MAX_PATH.
fs::path Extended(const fs::path& path) {
  return fs::path(L"\\\\?\\" + fs::absolute(path).make_preferred().wstring());
}

// Adds every file under `folder` (an extended-length path) to `files`, as paths after `prefix`.
// The system's own listing: the C runtime's directory iterator stops at MAX_PATH.
void AddFilesUnder(const std::wstring& folder, const fs::path& prefix, std::set<fs::path>* files) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder.size();
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      AddFilesUnder(folder + L"\\" + name, prefix / name, files);
    else
      files->insert(prefix / name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::set<fs::path> FilesUnder(const fs::path& folder) {
  std::set<fs::path> files;
  AddFilesUnder(Extended(folder).wstring(), fs::path(), &files);
  return files;
}

class LongPathTest : public ::testing::TestWithParam<bool> {};

TEST_P(LongPathTest, FolderRunExtractsItemsPastMaxPathWhereTheirPathsSay) {
  const bool extended_folder = GetParam();
  testsupport::TempDir dir;
  // Six folders of 48 units: with the temporary folder in front, the item's disk path is well
  // past MAX_PATH.
  fs::path deep;
  for (char i = '0'; i < '6'; ++i) {
    std::string name(48, 'x');
    name[0] = i;
    deep /= name;
  }
  fs::create_directories(dir / "tree" / deep);
  testsupport::WriteFileText(dir / "tree" / deep / "deep.txt", "deep");
  testsupport::WriteFileText(dir / "tree" / "short.txt", "short");
  ASSERT_EQ(testsupport::RunCommand("cd " + ShellQuote((dir / "tree").string()) + " && zip -q -r " +
                                    ShellQuote((dir / "long.zip").string()) + " ."),
            0);
  const fs::path out = dir / "out";
  const fs::path deep_file = out / deep / "deep.txt";
  ASSERT_GT(deep_file.wstring().size(), size_t{MAX_PATH});
  // A working directory of the test's own, so that a stray write there is seen.
  const fs::path host_folder = fs::current_path();
  fs::create_directories(dir / "cwd");
  fs::current_path(dir / "cwd");

  std::wstring folder = extended_folder ? Extended(out).wstring() : out.wstring();
  std::string printed = testsupport::CaptureStdout([&] {
    EXPECT_EQ(
        Orv7ZiplibIntf::UncompressUsing7ZToFolder(
            fs::path(dir / "long.zip").c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder.data()),
        0);
  });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(FilesUnder(out), (std::set<fs::path>{deep / "deep.txt", "short.txt"}));
  EXPECT_EQ(testsupport::ReadFileBytes(Extended(deep_file)),
            (std::vector<uint8_t>{'d', 'e', 'e', 'p'}));
  // Nothing beside the output folder, nothing in the working directory.
  std::set<fs::path> top;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    top.insert(entry.path().filename());
  EXPECT_EQ(top, (std::set<fs::path>{"tree", "long.zip", "out", "cwd"}));
  EXPECT_TRUE(fs::is_empty(dir / "cwd"));
  fs::current_path(host_folder);
}

INSTANTIATE_TEST_SUITE_P(FolderForms, LongPathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) {
                           return form.param ? "ExtendedForm" : "OrdinaryForm";
                         });

}  // namespace
