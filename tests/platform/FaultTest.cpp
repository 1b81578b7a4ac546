// Tests of the platform layer against faults that the preloaded FaultShim makes on demand: a
// close that reports EIO, and a link swapped in between a lookup and a change.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "orvplatform/Win32Api.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::Utf16;

class FaultTest : public testing::Test {
 protected:
  void SetUp() override {
    if (dlsym(RTLD_DEFAULT, "orv_fault_shim_loaded") == nullptr)
      GTEST_SKIP() << "run with LD_PRELOAD of the fault shim (ctest does)";
  }
};

HANDLE Open(const fs::path& path, DWORD access, DWORD disposition) {
  return CreateFileW(Utf16(path.string()).c_str(), access, FILE_SHARE_READ,
                     /*security_attributes=*/nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     /*template_file=*/nullptr);
}

// The failed close is reported, and the handle is gone: a second close, and any other use, is
// refused, and never reaches the descriptor that the next open gets.
TEST_F(FaultTest, CloseThatReportsEioEndsTheHandle) {
  TempDir dir;
  const HANDLE written = Open(dir / "out.eio-on-close", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(written, INVALID_HANDLE_VALUE);
  DWORD count = 0;
  ASSERT_TRUE(WriteFile(written, "data", 4, &count, nullptr));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE)) << "EIO";

  // The host opens a file of its own, which gets the freed descriptor number.
  testsupport::WriteFileText(dir / "host", "host");
  const int host_fd = open((dir / "host").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(host_fd, 0);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  char byte = 0;
  EXPECT_FALSE(ReadFile(written, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The host's descriptor is still open and its own.
  EXPECT_EQ(read(host_fd, &byte, 1), 1);
  EXPECT_EQ(byte, 'h');
  EXPECT_EQ(close(host_fd), 0);
}

// "file.swap-on-lookup" becomes a link to "victim" right after its lookup; setting the
// read-only attribute must change the file that was looked up, never the link's target.
TEST_F(FaultTest, SetFileAttributesNeverChangesASwappedInLinksTarget) {
  TempDir dir;
  testsupport::WriteFileText(dir / "victim", "v");
  fs::permissions(dir / "victim", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path name = dir / "file.swap-on-lookup";
  testsupport::WriteFileText(name, "f");
  fs::create_symlink(dir / "victim", dir / "file.swap-on-lookup.link");

  SetFileAttributesW(Utf16(name.string()).c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(fs::is_symlink(name)) << "the shim swapped nothing";
  struct stat victim;
  ASSERT_EQ(stat((dir / "victim").c_str(), &victim), 0);
  EXPECT_EQ(victim.st_mode & 0777, 0600u);
}

}  // namespace
