// Tests of CreateDirectoryChain on real folders: missing parents, slashes, files and links in
// the way, relative chains, roots and shares.
#include "fs/DirectoryChain.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/FsTestSupport.h"
#include "support/TestSupport.h"

namespace {

using fstest::Exists;
using fstest::IsFolder;
using fstest::Wide;

class DirectoryChainTest : public ::testing::Test {
 protected:
  std::basic_string<WCHAR> PathOf(const std::string& relative) const {
    return Wide(dir_.path()) + OLESTR("/") + testsupport::Utf16(relative);
  }
  testsupport::TempDir dir_;
};

TEST_F(DirectoryChainTest, ExistingFolder) {
  std::filesystem::create_directory(dir_ / "out");
  // Nothing is tried: a CreateDirectoryW would have left ERROR_ALREADY_EXISTS.
  SetLastError(ERROR_SUCCESS);
  EXPECT_TRUE(CreateDirectoryChain(PathOf("out").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(CreateDirectoryChain(PathOf("out/").c_str()));
  EXPECT_TRUE(CreateDirectoryChain(Wide(dir_.path()).c_str()));
}

TEST_F(DirectoryChainTest, MakesEveryMissingLevel) {
  struct Case {
    const char* path;  // under the TempDir, as passed
    const char* made;  // the deepest folder expected afterwards
  } cases[] = {
      {"out/a/b", "out/a/b"},
      {"back\\slash\\es", "back/slash/es"},
      {"mixed\\kinds/of\\slashes", "mixed/kinds/of/slashes"},
      {"final/slash/", "final/slash"},
      {"final\\back\\", "final/back"},
      {"single", "single"},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_TRUE(CreateDirectoryChain(PathOf(c.path).c_str())) << c.path;
    EXPECT_TRUE(IsFolder(dir_ / c.made)) << c.path;
  }
}

TEST_F(DirectoryChainTest, FinalSlashWithTheParentPresent) {
  std::filesystem::create_directory(dir_ / "out");
  EXPECT_TRUE(CreateDirectoryChain(PathOf("out\\a\\b\\").c_str()));
  EXPECT_TRUE(IsFolder(dir_ / "out/a/b"));
}

TEST_F(DirectoryChainTest, FileInTheWay) {
  testsupport::WriteFileText(dir_ / "file", "x");
  std::filesystem::create_directory(dir_ / "out");
  testsupport::WriteFileText(dir_ / "out/middle", "x");
  for (const char* path : {"file", "file/", "file/a", "file\\a\\b", "out/middle/a/b"}) {
    EXPECT_FALSE(CreateDirectoryChain(PathOf(path).c_str())) << path;
  }
  EXPECT_FALSE(IsFolder(dir_ / "file"));
  EXPECT_FALSE(IsFolder(dir_ / "out/middle"));
  // Nothing else was made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"), {}), 1);
}

TEST_F(DirectoryChainTest, SymbolicLinksInTheWay) {
  std::filesystem::create_directory(dir_ / "real");
  testsupport::WriteFileText(dir_ / "file", "x");
  std::filesystem::create_directory_symlink(dir_ / "real", dir_ / "to-folder");
  std::filesystem::create_symlink(dir_ / "file", dir_ / "to-file");
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "dangling");

  // A link to a folder is a folder, as a directory link is on Windows; levels below it are made
  // in its target.
  EXPECT_TRUE(CreateDirectoryChain(PathOf("to-folder").c_str()));
  EXPECT_TRUE(CreateDirectoryChain(PathOf("to-folder/a/b").c_str()));
  EXPECT_TRUE(IsFolder(dir_ / "real/a/b"));
  // A link to a file, or to nothing, stands in the way like a file; nothing is made through it.
  for (const char* path : {"to-file", "to-file/a", "dangling", "dangling/a/b"}) {
    EXPECT_FALSE(CreateDirectoryChain(PathOf(path).c_str())) << path;
  }
  EXPECT_FALSE(Exists(dir_ / "nowhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "dangling"));
}

// A relative chain is made under the working directory.
TEST_F(DirectoryChainTest, RelativeChain) {
  {
    fstest::ScopedWorkingDirectory cwd(dir_.path());
    EXPECT_TRUE(CreateDirectoryChain(OLESTR("a\\b\\c")));
    EXPECT_TRUE(CreateDirectoryChain(OLESTR("a/b/d/")));
  }
  EXPECT_TRUE(IsFolder(dir_ / "a/b/c"));
  EXPECT_TRUE(IsFolder(dir_ / "a/b/d"));
}

TEST_F(DirectoryChainTest, RepeatedSlashesAreNotCollapsed) {
  // The walk forward reaches "twice/a/" and finds it there already: the chain fails, and the
  // levels made before stay.
  EXPECT_FALSE(CreateDirectoryChain(PathOf("twice/a//b").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(IsFolder(dir_ / "twice/a"));
  EXPECT_FALSE(Exists(dir_ / "twice/a/b"));
}

TEST_F(DirectoryChainTest, RootsAreNeverMade) {
  fstest::ScopedWorkingDirectory cwd(dir_.path());
  // On Linux "D:" would be an ordinary relative name: the root prefix is still never made.
  EXPECT_FALSE(CreateDirectoryChain(OLESTR("D:\\x\\y")));
  EXPECT_FALSE(CreateDirectoryChain(OLESTR("D:\\")));
  EXPECT_FALSE(CreateDirectoryChain(OLESTR("\\\\?\\D:\\")));
  EXPECT_FALSE(Exists(dir_ / "D:"));
  // A drive root that is there is a folder.
  std::filesystem::create_directory(dir_ / "C:");
  EXPECT_TRUE(CreateDirectoryChain(OLESTR("C:\\")));
  EXPECT_TRUE(CreateDirectoryChain(OLESTR("C:\\out\\a")));
  EXPECT_TRUE(IsFolder(dir_ / "C:/out/a"));
}

TEST_F(DirectoryChainTest, SlashAloneEmptyAndNull) {
  EXPECT_TRUE(CreateDirectoryChain(OLESTR("\\")));
  EXPECT_TRUE(CreateDirectoryChain(OLESTR("/")));
  EXPECT_FALSE(CreateDirectoryChain(OLESTR("")));
  EXPECT_FALSE(CreateDirectoryChain(nullptr));
}

// \\tmp\<name> is the TempDir on Linux: the share part is never made, only what is below it.
TEST_F(DirectoryChainTest, NetworkShare) {
  const std::basic_string<WCHAR> share = OLESTR("\\\\tmp\\") + Wide(dir_.path().filename());
  EXPECT_TRUE(CreateDirectoryChain((share + OLESTR("\\a\\b")).c_str()));
  EXPECT_TRUE(IsFolder(dir_ / "a/b"));
  const std::filesystem::path missing = dir_.path().string() + "-missing";
  ASSERT_FALSE(Exists(missing));
  EXPECT_FALSE(CreateDirectoryChain((share + OLESTR("-missing\\a")).c_str()));
  EXPECT_FALSE(CreateDirectoryChain((share + OLESTR("-missing\\a\\b")).c_str()));
  EXPECT_FALSE(Exists(missing));
}

}  // namespace
