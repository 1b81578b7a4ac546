// Tests of the platform's GetCurrentDirectoryW, SetCurrentDirectoryW and GetFullPathNameW.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "interfaces/SystemApi.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class CurrentDirectoryApiTest : public testing::Test {
 protected:
  // Each test starts inside its own temporary folder, so relative names resolve there.
  void SetUp() override { fs::current_path(temp_.path()); }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time temp_ goes away.
  void TearDown() override { fs::current_path(start_); }

  // The working directory as the platform reports it.
  std::basic_string<WCHAR> Here() { return testsupport::Utf16(fs::current_path().string()); }

  // Taken while the fixture is constructed, before SetUp changes the directory.
  const fs::path start_ = fs::current_path();
  testsupport::TempDir temp_;
};

TEST_F(CurrentDirectoryApiTest, GetCurrentDirectoryReportsSizeThenText) {
  const std::basic_string<WCHAR> here = Here();
  // A call whose buffer is too small returns the size needed with the terminator, while a
  // successful one returns the length without it. For a path of 20 characters, sizes 0 and 20 both
  // return 21, and size 21 returns 20.
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  EXPECT_EQ(needed, here.size() + 1);
  std::basic_string<WCHAR> small(needed - 1, OLESTR('x'));
  EXPECT_EQ(GetCurrentDirectoryW(needed - 1, small.data()), needed);
  std::basic_string<WCHAR> buffer(needed, OLESTR('x'));
  EXPECT_EQ(GetCurrentDirectoryW(needed, buffer.data()), needed - 1);
  EXPECT_EQ(buffer.substr(0, needed - 1), here);
  EXPECT_EQ(buffer[needed - 1], OLESTR('\0'));
}

TEST_F(CurrentDirectoryApiTest, SetCurrentDirectoryAndItsErrors) {
  fs::create_directories(temp_ / "a" / "b");
  // The backslash must act as a separator here, or the call would look for one folder named "a\b".
  EXPECT_TRUE(SetCurrentDirectoryW(OLESTR("a\\b")));
  // canonical resolves links in the temporary path, as the reported working directory has them
  // resolved too.
  EXPECT_EQ(fs::current_path(), fs::canonical(temp_ / "a" / "b"));
  SetLastError(0);
  EXPECT_FALSE(SetCurrentDirectoryW(OLESTR("missing")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryW(OLESTR("")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetCurrentDirectoryW(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CurrentDirectoryApiTest, FullPathNames) {
  const std::basic_string<WCHAR> here = Here();
  struct Case {
    std::basic_string<WCHAR> name;
    std::basic_string<WCHAR> full;
  };
  // Both kinds of slash separate, repeated ones and "." vanish, and ".." removes the folder before
  // it but stops at the root. A trailing separator is kept. A drive letter has no special meaning:
  // "C:\x" is a relative name and lands below the current directory.
  const Case cases[] = {
      {OLESTR("x.bin"), here + OLESTR("/x.bin")},
      {OLESTR("sub\\x.bin"), here + OLESTR("/sub/x.bin")},
      {OLESTR("sub/../x.bin"), here + OLESTR("/x.bin")},
      {OLESTR("./a//b/."), here + OLESTR("/a/b")},
      {OLESTR("a/b\\"), here + OLESTR("/a/b/")},
      {OLESTR("C:\\x"), here + OLESTR("/C:/x")},
      {OLESTR("/abs//dir/./f"), OLESTR("/abs/dir/f")},
      {OLESTR("\\abs\\f"), OLESTR("/abs/f")},
      {OLESTR("/../.."), OLESTR("/")},
      {OLESTR("/"), OLESTR("/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.name));
    WCHAR buffer[4096];
    // Starts non-null so that the null expected for a path ending in a slash must come from the
    // call.
    LPWSTR file_part = buffer;
    const DWORD length = GetFullPathNameW(c.name.c_str(), 4096, buffer, &file_part);
    ASSERT_EQ(length, c.full.size());
    EXPECT_EQ(std::basic_string<WCHAR>(buffer, length), c.full);
    // A full path that ends in a slash has no file part. Otherwise the pointer leads to the text
    // after the last slash, such as "f" in "/abs/dir/f".
    if (c.full.back() == OLESTR('/')) {
      EXPECT_EQ(file_part, nullptr);
    } else {
      ASSERT_NE(file_part, nullptr);
      EXPECT_EQ(std::basic_string<WCHAR>(file_part), c.full.substr(c.full.rfind(OLESTR('/')) + 1));
    }
  }
}

TEST_F(CurrentDirectoryApiTest, FullPathNameSizesAndErrors) {
  const std::basic_string<WCHAR> full = Here() + OLESTR("/name");
  EXPECT_EQ(GetFullPathNameW(OLESTR("name"), 0, nullptr, nullptr), full.size() + 1);
  WCHAR tiny[4];
  // A buffer that is too small gives the same answer as no buffer: the size needed, terminator
  // included.
  EXPECT_EQ(GetFullPathNameW(OLESTR("name"), 4, tiny, nullptr), full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(OLESTR(""), 10, tiny, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetFullPathNameW(nullptr, 10, tiny, nullptr), 0u);
}

}  // namespace
