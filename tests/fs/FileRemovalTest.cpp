// Tests of DeleteFileForced on real files, folders and links.
#include "fs/FileRemoval.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/FsTestSupport.h"
#include "support/TestSupport.h"

namespace {

using fstest::Exists;
using fstest::Mode;
using fstest::SetMode;
using fstest::Wide;

TEST(FileRemovalTest, ReadOnlyAndWritableFiles) {
  testsupport::TempDir dir;
  for (unsigned mode : {0644u, 0444u, 0400u, 0000u}) {
    const std::filesystem::path file = dir / ("file" + std::to_string(mode));
    testsupport::WriteFileText(file, "x");
    SetMode(file, mode);
    EXPECT_TRUE(DeleteFileForced(Wide(file).c_str())) << mode;
    EXPECT_FALSE(Exists(file)) << mode;
  }
}

TEST(FileRemovalTest, MissingFileAndFolder) {
  testsupport::TempDir dir;
  EXPECT_FALSE(DeleteFileForced(Wide(dir / "missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileForced(OLESTR("")));
  EXPECT_FALSE(DeleteFileForced(nullptr));

  // A read-only folder: refused, and its attributes are left alone. Linux keeps a folder's
  // read-only state in its mode, Windows in its attribute (which Linux's SetFileAttributesW
  // leaves alone), so the folder is made read-only both ways.
  const std::basic_string<WCHAR> folder = Wide(dir / "folder");
  std::filesystem::create_directory(dir / "folder");
  SetMode(dir / "folder", 0555);
  ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  const unsigned mode = Mode(dir / "folder");
  EXPECT_FALSE(DeleteFileForced(folder.c_str()));
  EXPECT_TRUE(fstest::IsFolder(dir / "folder"));
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), attributes);
  EXPECT_EQ(Mode(dir / "folder"), mode);
  SetMode(dir / "folder", 0755);
}

TEST(FileRemovalTest, SymbolicLinkIsRemovedNotItsTarget) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "target", "keep");
  SetMode(dir / "target", 0444);
  std::filesystem::create_directory(dir / "folder");
  testsupport::WriteFileText(dir / "folder/inside", "keep");
  std::filesystem::create_symlink(dir / "target", dir / "to-file");
  std::filesystem::create_directory_symlink(dir / "folder", dir / "to-folder");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  for (const char* link : {"to-file", "dangling"}) {
    EXPECT_TRUE(DeleteFileForced(Wide(dir / link).c_str())) << link;
    EXPECT_FALSE(Exists(dir / link)) << link;
  }
  EXPECT_EQ(Mode(dir / "target"), 0444u);  // still read-only
  // A link to a folder is a folder (a directory link on Windows): refused, link and folder kept.
  SetLastError(0);
  EXPECT_FALSE(DeleteFileForced(Wide(dir / "to-folder").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "to-folder"));
  EXPECT_TRUE(Exists(dir / "folder/inside"));
}

}  // namespace
