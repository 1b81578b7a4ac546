// Tests of the attribute query and ApplyAttributes (by path and through a handle), with values
// that carry a Unix mode.
#include "fs/Attributes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/UniqueHandle.h"
#include "fs/FsTestSupport.h"
#include "orvplatform/BeneathApi.h"
#include "support/TestSupport.h"

namespace {

using fstest::Wide;

// The cases expect a value with any of its top four bits set to be cut to its low 14 bits, and
// others to pass whole: 0x41ED8010 & 0x3FFF gives 0x10, while 0x00004000 keeps bit 14.
TEST(AttributesTest, BitsToApply) {
  struct Case {
    uint32_t reported;
    uint32_t applied;
  } cases[] = {
      {0x20, 0x20},
      {0x21, 0x21},
      {0xF0000021, 0x21},
      {0x10000000, 0},
      {0x81A40020, 0x20},  // a Unix mode (0100644) in the high half
      {0x41ED8010, 0x10},  // 040755 with the flag 0x8000: only the low 14 bits
      {0x0FFFFFFF, 0x0FFFFFFF},
      {0x00004000, 0x00004000},
      {0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AttributesToApply(c.reported), c.applied) << c.reported;
}

TEST(AttributesTest, ApplyAndQueryOnARealFile) {
  testsupport::TempDir dir;
  const std::basic_string<WCHAR> file = Wide(dir / "file");
  testsupport::WriteFileText(dir / "file", "x");
  EXPECT_EQ(QueryAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

  // The steps share one file and their order matters: expected states alternate from a writable
  // start, so each step must flip the read-only state the previous one left. 0x10000000 applies as
  // 0, which must still clear it.
  struct Step {
    uint32_t reported;
    bool read_only;
  } steps[] = {{0xF0000021, true},  {0x20, false},      {0x0FFFFFFF, true},
               {0x10000000, false}, {0x81240001, true}, {0x81A40020, false}};
  for (const Step& s : steps) {
    EXPECT_TRUE(ApplyAttributes(file.c_str(), s.reported)) << s.reported;
    const uint32_t now = QueryAttributes(file.c_str());
    EXPECT_EQ((now & FILE_ATTRIBUTE_READONLY) != 0, s.read_only) << s.reported;
    // 0x0FFFFFFF also carries the directory bit, yet the query must keep reporting a plain file.
    EXPECT_EQ(now & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  EXPECT_NE(QueryAttributes(Wide(dir.path()).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(AttributesTest, ApplyThroughAHandleReachesWhatItOpenedNotItsName) {
  testsupport::TempDir dir;
  const UniqueFileHandle folder(OrvOpenFolder(Wide(dir.path()).c_str()));
  ASSERT_TRUE(folder.IsValid());
  UniqueFileHandle file(
      OrvCreateFileBeneath(folder.Get(), OLESTR("made"), GENERIC_WRITE, FILE_SHARE_READ));
  ASSERT_TRUE(file.IsValid());
  const std::basic_string<WCHAR> made = Wide(dir / "made");
  struct Step {
    uint32_t reported;
    bool read_only;
  } steps[] = {{0x21, true}, {0x20, false}, {0x81240001, true}, {0x81A40020, false}};
  for (const Step& s : steps) {
    EXPECT_TRUE(ApplyAttributesThrough(file.Get(), s.reported)) << s.reported;
    EXPECT_EQ((QueryAttributes(made.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, s.read_only)
        << s.reported;
  }
#ifndef _WIN32
  // Another file at the name by now (Windows keeps an open file's name in place): the file that
  // the handle stands for gets the bits, the other keeps its own.
  std::filesystem::rename(dir / "made", dir / "moved");
  testsupport::WriteFileText(dir / "made", "other");
  EXPECT_TRUE(ApplyAttributesThrough(file.Get(), 0x21));
  EXPECT_NE(QueryAttributes(Wide(dir / "moved").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(QueryAttributes(made.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
#endif
  file = UniqueFileHandle();

  // A folder is open as a folder item is; Linux keeps a folder's mode.
  const UniqueFileHandle sub(OrvOpenFolderBeneath(folder.Get(), OLESTR("sub"), /*create=*/TRUE));
  ASSERT_TRUE(sub.IsValid());
  EXPECT_TRUE(ApplyAttributesThrough(sub.Get(), 0x11));
  const uint32_t now = QueryAttributes(Wide(dir / "sub").c_str());
  EXPECT_NE(now & FILE_ATTRIBUTE_DIRECTORY, 0u);
#ifndef _WIN32
  EXPECT_EQ(now & FILE_ATTRIBUTE_READONLY, 0u);
#endif
  EXPECT_TRUE(ApplyAttributesThrough(sub.Get(), 0x10));
}

TEST(AttributesTest, MissingPath) {
  testsupport::TempDir dir;
  const std::basic_string<WCHAR> missing = Wide(dir / "missing");
  EXPECT_EQ(QueryAttributes(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  // Read the error before the next call, which may overwrite it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(ApplyAttributes(missing.c_str(), 0x20));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(QueryAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(ApplyAttributes(nullptr, 0));
}

}  // namespace
