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
  void SetUp() override { fs::current_path(temp_.path()); }
  void TearDown() override { fs::current_path(start_); }

  // The working directory as the platform reports it.
  std::u16string Here() { return testsupport::Utf16(fs::current_path().string()); }

  const fs::path start_ = fs::current_path();
  testsupport::TempDir temp_;
};

TEST_F(CurrentDirectoryApiTest, GetCurrentDirectoryReportsSizeThenText) {
  const std::u16string here = Here();
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  EXPECT_EQ(needed, here.size() + 1);
  std::u16string small(needed - 1, u'x');
  EXPECT_EQ(GetCurrentDirectoryW(needed - 1, small.data()), needed);
  std::u16string buffer(needed, u'x');
  EXPECT_EQ(GetCurrentDirectoryW(needed, buffer.data()), needed - 1);
  EXPECT_EQ(buffer.substr(0, needed - 1), here);
  EXPECT_EQ(buffer[needed - 1], u'\0');
}

TEST_F(CurrentDirectoryApiTest, SetCurrentDirectoryAndItsErrors) {
  fs::create_directories(temp_ / "a" / "b");
  EXPECT_TRUE(SetCurrentDirectoryW(u"a\\b"));
  EXPECT_EQ(fs::current_path(), fs::canonical(temp_ / "a" / "b"));
  SetLastError(0);
  EXPECT_FALSE(SetCurrentDirectoryW(u"missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryW(u""));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetCurrentDirectoryW(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CurrentDirectoryApiTest, FullPathNames) {
  const std::u16string here = Here();
  struct Case {
    std::u16string name;
    std::u16string full;
  };
  const Case cases[] = {
      {u"x.bin", here + u"/x.bin"},
      {u"sub\\x.bin", here + u"/sub/x.bin"},
      {u"sub/../x.bin", here + u"/x.bin"},
      {u"./a//b/.", here + u"/a/b"},
      {u"a/b\\", here + u"/a/b/"},
      {u"C:\\x", here + u"/C:/x"},
      {u"/abs//dir/./f", u"/abs/dir/f"},
      {u"\\abs\\f", u"/abs/f"},
      {u"/../..", u"/"},
      {u"/", u"/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.name));
    WCHAR buffer[4096];
    LPWSTR file_part = buffer;
    const DWORD length = GetFullPathNameW(c.name.c_str(), 4096, buffer, &file_part);
    ASSERT_EQ(length, c.full.size());
    EXPECT_EQ(std::u16string(buffer, length), c.full);
    if (c.full.back() == u'/') {
      EXPECT_EQ(file_part, nullptr);
    } else {
      ASSERT_NE(file_part, nullptr);
      EXPECT_EQ(std::u16string(file_part), c.full.substr(c.full.rfind(u'/') + 1));
    }
  }
}

TEST_F(CurrentDirectoryApiTest, FullPathNameSizesAndErrors) {
  const std::u16string full = Here() + u"/name";
  EXPECT_EQ(GetFullPathNameW(u"name", 0, nullptr, nullptr), full.size() + 1);
  WCHAR tiny[4];
  EXPECT_EQ(GetFullPathNameW(u"name", 4, tiny, nullptr), full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(u"", 10, tiny, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetFullPathNameW(nullptr, 10, tiny, nullptr), 0u);
}

}  // namespace
