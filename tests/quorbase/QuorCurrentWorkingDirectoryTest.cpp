// Tests of QuorCurrentWorkingDirectory: the change, its refusals and the restore.
#include "quorbase/QuorCurrentWorkingDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class QuorCurrentWorkingDirectoryTest : public testing::Test {
 protected:
  // Puts the directory back even when a test stops at a failed assertion or has changed it by
  // itself.
  void TearDown() override { fs::current_path(start_); }
  // Turns a file system path into the string class that ChangeWorkingDirectory takes. The
  // temporary UTF-16 text lives until the QuorString has been built from it.
  QuorString Wide(const fs::path& path) {
    return QuorString(testsupport::Utf16(path.string()).c_str());
  }

  const fs::path start_ = fs::current_path();
  testsupport::TempDir temp_;
};

TEST_F(QuorCurrentWorkingDirectoryTest, ChangesAndRestores) {
  const fs::path target = temp_ / "target";
  fs::create_directory(target);
  {
    // The object records the directory when it is constructed, and its destructor goes back there.
    // The inner scope therefore ends the change before the last check of the test.
    QuorCurrentWorkingDirectory directory;
    EXPECT_EQ(testsupport::Utf8(directory.Recorded()), start_.string());
    QuorResult result = directory.ChangeWorkingDirectory(Wide(target));
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.ErrorCode(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(fs::current_path(), fs::canonical(target));
    // A second change is undone as well.
    EXPECT_TRUE(directory.ChangeWorkingDirectory(Wide(temp_.path())).Succeeded());
    EXPECT_EQ(fs::current_path(), fs::canonical(temp_.path()));
  }
  EXPECT_EQ(fs::current_path(), start_);
}

TEST_F(QuorCurrentWorkingDirectoryTest, RelativeFolderAndBackslashes) {
  fs::create_directories(temp_ / "a" / "b");
  // The starting point is moved first, so the object must return to the temporary folder and not
  // to where the test program began.
  fs::current_path(temp_.path());
  {
    QuorCurrentWorkingDirectory directory;
    EXPECT_TRUE(directory.ChangeWorkingDirectory(QuorString(OLESTR("a\\b"))).Succeeded());
    EXPECT_EQ(fs::current_path(), fs::canonical(temp_ / "a" / "b"));
  }
  EXPECT_EQ(fs::current_path(), fs::canonical(temp_.path()));
}

TEST_F(QuorCurrentWorkingDirectoryTest, RefusalsLeaveTheDirectoryAlone) {
  testsupport::WriteFileText(temp_ / "file", "x");
  struct Case {
    fs::path path;
    DWORD error;
  };
  // A missing last component and a missing parent give different errors, a file in place of a
  // folder gives a third, and the empty path counts as a path that is not found.
  const Case cases[] = {{temp_ / "missing", ERROR_FILE_NOT_FOUND},
                        {temp_ / "missing" / "deeper", ERROR_PATH_NOT_FOUND},
                        {temp_ / "file", ERROR_DIRECTORY},
                        {fs::path(), ERROR_PATH_NOT_FOUND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    // A new object for each row, so its destructor also runs after a refused change. The check in
    // the loop covers the refusal itself, and the one after the loop covers that the destructors
    // moved nothing.
    QuorCurrentWorkingDirectory directory;
    QuorResult result = directory.ChangeWorkingDirectory(Wide(c.path));
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.ErrorCode(), c.error);
    EXPECT_EQ(fs::current_path(), start_);
  }
  EXPECT_EQ(fs::current_path(), start_);
}

TEST_F(QuorCurrentWorkingDirectoryTest, AccessRefusedForAnUnprivilegedUser) {
  const fs::path locked = temp_ / "locked";
  fs::create_directory(locked);
  // The temporary folder is opened to everyone so that the refusal can come only from the locked
  // folder, which nobody but its owner may enter.
  fs::permissions(temp_.path(), fs::perms::all);
  fs::permissions(locked, fs::perms::owner_all);
  const std::string locked_text = locked.string();
  // The checks inside report through the return value: 1 means that the change succeeded, 2 a
  // wrong error code, 3 that the directory moved in spite of the refusal. Only 0 passes.
  int status = testsupport::RunUnprivileged([&] {
    const fs::path before = fs::current_path();
    QuorCurrentWorkingDirectory directory;
    QuorResult result =
        directory.ChangeWorkingDirectory(QuorString(testsupport::Utf16(locked_text).c_str()));
    if (result.Succeeded())
      return 1;
    if (result.ErrorCode() != ERROR_ACCESS_DENIED)
      return 2;
    return fs::current_path() == before ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}

// A removed folder has no path to record, but the object holds the folder itself: the change
// works, and the process is back in that very folder afterwards.
TEST_F(QuorCurrentWorkingDirectoryTest, RemovedDirectoryIsReturnedTo) {
  const fs::path doomed = temp_ / "doomed";
  fs::create_directory(doomed);
  fs::current_path(doomed);
  struct stat before;
  // The device and inode numbers identify the folder without a path. They have to be read before
  // the removal, and the working directory keeps the folder itself alive afterwards.
  ASSERT_EQ(stat(".", &before), 0);
  fs::remove(doomed);
  {
    QuorCurrentWorkingDirectory directory;
    // With no path available the recorded text is empty, but the change below must still work.
    EXPECT_EQ(directory.Recorded()[0], OLESTR('\0'));
    QuorResult result = directory.ChangeWorkingDirectory(Wide(temp_.path()));
    ASSERT_TRUE(result.Succeeded()) << result.ErrorCode();
    EXPECT_EQ(fs::current_path(), fs::canonical(temp_.path()));
  }
  // Back in the removed folder: getcwd fails there, and "." is the same folder as before.
  char buffer[4096];
  EXPECT_EQ(getcwd(buffer, sizeof(buffer)), nullptr);
  struct stat after;
  ASSERT_EQ(stat(".", &after), 0);
  // A folder created anew under the old name would not count as a return, so both numbers are
  // compared.
  EXPECT_EQ(after.st_dev, before.st_dev);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(QuorCurrentWorkingDirectoryTest, NestedObjectsRestoreInReverseOrder) {
  fs::create_directories(temp_ / "one");
  fs::create_directories(temp_ / "two");
  {
    QuorCurrentWorkingDirectory outer;
    ASSERT_TRUE(outer.ChangeWorkingDirectory(Wide(temp_ / "one")).Succeeded());
    {
      // The inner object records "one", where the outer object has moved, so its destructor
      // returns there. Only the outer destructor leads back to the start, which works because
      // scopes end in reverse order.
      QuorCurrentWorkingDirectory inner;
      ASSERT_TRUE(inner.ChangeWorkingDirectory(Wide(temp_ / "two")).Succeeded());
    }
    EXPECT_EQ(fs::current_path(), fs::canonical(temp_ / "one"));
  }
  EXPECT_EQ(fs::current_path(), start_);
}

TEST_F(QuorCurrentWorkingDirectoryTest, RestoreKeepsTheLastError) {
  {
    QuorCurrentWorkingDirectory directory;
    ASSERT_TRUE(directory.ChangeWorkingDirectory(Wide(temp_.path())).Succeeded());
    // Set last in the scope, so that the destructor's restore is the only step left that could
    // overwrite it.
    SetLastError(ERROR_DISK_FULL);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(fs::current_path(), start_);
}

}  // namespace
