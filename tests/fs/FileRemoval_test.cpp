// Tests of DeleteFileForced on real files, folders and links, with refusals in an unprivileged
// child.
#include "fs/FileRemoval.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fs/FsTestSupport.h"
#include "support/TestSupport.h"

namespace {

using fstest::Exists;
using fstest::Mode;
using fstest::Wide;

TEST(FileRemovalTest, ReadOnlyAndWritableFiles) {
  testsupport::TempDir dir;
  for (unsigned mode : {0644u, 0444u, 0400u, 0000u}) {
    const std::filesystem::path file = dir / ("file" + std::to_string(mode));
    testsupport::WriteFileText(file, "x");
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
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

  // A read-only folder: refused, and its attributes are left alone.
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(chmod((dir / "folder").c_str(), 0555), 0);
  EXPECT_FALSE(DeleteFileForced(Wide(dir / "folder").c_str()));
  EXPECT_TRUE(fstest::IsFolder(dir / "folder"));
  EXPECT_EQ(Mode(dir / "folder"), 0555u);
  ASSERT_EQ(chmod((dir / "folder").c_str(), 0755), 0);
}

TEST(FileRemovalTest, SymbolicLinkIsRemovedNotItsTarget) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "target", "keep");
  ASSERT_EQ(chmod((dir / "target").c_str(), 0444), 0);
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

// The read-only bit of a file that the caller does not own cannot be cleared: nothing is tried.
TEST(FileRemovalTest, ReadOnlyBitThatCannotBeCleared) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, to give the file and the child two owners";
  testsupport::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::filesystem::path file = dir / "roots";
  testsupport::WriteFileText(file, "x");
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::basic_string<WCHAR> path = Wide(file);
  const int status = testsupport::RunUnprivileged([&] {
    if (DeleteFileForced(path.c_str()))
      return 1;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(Mode(file), 0444u);
}

// A file of the caller's own in a folder that refuses the removal: the bit is cleared, the
// deletion fails, and the bit stays cleared.
TEST(FileRemovalTest, DeletionRefusedAfterTheBitWasCleared) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, to give the file and the child two owners";
  testsupport::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::create_directory(dir / "locked");
  const std::filesystem::path file = dir / "locked/own";
  testsupport::WriteFileText(file, "x");
  ASSERT_EQ(chown(file.c_str(), testsupport::UnprivilegedUid(), 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  const std::basic_string<WCHAR> path = Wide(file);
  const int status = testsupport::RunUnprivileged([&] {
    if (DeleteFileForced(path.c_str()))
      return 1;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Exists(file));
  EXPECT_NE(Mode(file) & 0200u, 0u);  // the owner's write bit is back
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0755), 0);
}

}  // namespace
