// Refusals of the folder chain, the removal and the attributes, made by the system to a child
// that has dropped root's privileges (root is refused nothing): Linux only, since they need
// fork, setuid and chown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fs/Attributes.h"
#include "fs/DirectoryChain.h"
#include "fs/FileRemoval.h"
#include "fs/FsTestSupport.h"
#include "support/TestSupport.h"

namespace {

using fstest::Exists;
using fstest::Mode;
using fstest::Wide;

// A level in a folder without write permission cannot be made.
TEST(RefusalTest, ChainLevelThatCannotBeMade) {
  testsupport::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::create_directory(dir / "locked");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  const std::basic_string<WCHAR> deep = Wide(dir / "locked/a/b");
  const std::basic_string<WCHAR> direct = Wide(dir / "locked/a");
  const int status = testsupport::RunUnprivileged([&] {
    if (CreateDirectoryChain(deep.c_str()))
      return 1;
    if (GetLastError() != ERROR_ACCESS_DENIED)
      return 2;
    if (CreateDirectoryChain(direct.c_str()))
      return 3;
    if (GetLastError() != ERROR_ACCESS_DENIED)
      return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Exists(dir / "locked/a"));
}

// A single relative name that cannot be made in the working directory fails.
TEST(RefusalTest, RelativeChainInALockedWorkingDirectory) {
  testsupport::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::filesystem::path folder = dir.path();
  const int status = testsupport::RunUnprivileged([&] {
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error)
      return 5;
    if (CreateDirectoryChain(OLESTR("x")))
      return 1;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(Exists(dir / "x"));
}

// The read-only bit of a file that the caller does not own cannot be cleared: nothing is tried.
TEST(RefusalTest, ReadOnlyBitThatCannotBeCleared) {
  if (!testsupport::RunsAsRoot())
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
TEST(RefusalTest, DeletionRefusedAfterTheBitWasCleared) {
  if (!testsupport::RunsAsRoot())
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

// Another owner's file: the system refuses the bits.
TEST(RefusalTest, AttributesOfAnotherOwnersFile) {
  if (!testsupport::RunsAsRoot())
    GTEST_SKIP() << "needs root, to give the file and the child two owners";
  testsupport::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  testsupport::WriteFileText(dir / "roots", "x");
  const std::basic_string<WCHAR> file = Wide(dir / "roots");
  const int status = testsupport::RunUnprivileged([&] {
    if (ApplyAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY))
      return 1;
    return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QueryAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace
