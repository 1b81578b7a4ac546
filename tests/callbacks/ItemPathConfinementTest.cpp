// Tests of the confinement rules: the syntax of item paths, and links already on disk.
#include "callbacks/ItemPathConfinement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(LeavesOutputLocationTest, Table) {
  struct Case {
    const WCHAR* path;
    bool leaves;
  };
  const Case cases[] = {
      {OLESTR("a.txt"), false},       {OLESTR("a/b/c.txt"), false},
      {OLESTR("a\\b\\c.txt"), false}, {OLESTR(""), false},
      {OLESTR("..a/b"), false},       {OLESTR("a../b"), false},
      {OLESTR("..."), false},         {OLESTR("a/..b"), false},
      {OLESTR("x/./y"), false},       {OLESTR("name:stream"), false},
      {OLESTR("ab:c"), false},        {OLESTR(".."), true},
      {OLESTR("../x"), true},         {OLESTR("a/../../x"), true},
      {OLESTR("a\\..\\x"), true},     {OLESTR("a/.."), true},
      {OLESTR("a/..\\b"), true},      {OLESTR("/x"), true},
      {OLESTR("\\x"), true},          {OLESTR("//server/share/x"), true},
      {OLESTR("\\\\?\\C:\\x"), true}, {OLESTR("C:x"), true},
      {OLESTR("c:/x"), true},         {OLESTR("a:b"), true},
      {OLESTR("1:x"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.path));
    EXPECT_EQ(LeavesOutputLocation(WideString(c.path)), c.leaves);
  }
}

class ReachesThroughLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_ / "out" / "real" / "deeper");
    fs::create_directories(temp_ / "elsewhere");
    fs::create_directory_symlink(temp_ / "elsewhere", temp_ / "out" / "link");
    fs::create_directory_symlink(temp_ / "elsewhere", temp_ / "out" / "real" / "inner");
    testsupport::WriteFileText(temp_ / "out" / "file", "f");
    output_ = WideString(testsupport::Utf16((temp_ / "out").string() + "\\").c_str());
  }

  bool Reaches(const WCHAR* item, bool include_item = false) {
    return ReachesThroughLink(output_, WideString(item), include_item, &verified_);
  }

  testsupport::TempDir temp_;
  WideString output_;
  WideString verified_;
};

TEST_F(ReachesThroughLinkTest, LevelsThatAreLinks) {
  EXPECT_FALSE(Reaches(OLESTR("plain.txt")));
  EXPECT_FALSE(Reaches(OLESTR("link")));  // the file itself is replaced, not written through
  EXPECT_TRUE(Reaches(OLESTR("link"), /*include_item=*/true));
  EXPECT_TRUE(Reaches(OLESTR("link/x.txt")));
  EXPECT_TRUE(Reaches(OLESTR("link\\x.txt")));
  EXPECT_TRUE(Reaches(OLESTR("real/inner/x/y.txt")));
  EXPECT_TRUE(Reaches(OLESTR("real//inner/x.txt")));
  EXPECT_FALSE(Reaches(OLESTR("real/deeper/x.txt")));
  EXPECT_FALSE(Reaches(OLESTR("missing/link/x.txt")));  // nothing below a missing level exists
  EXPECT_FALSE(Reaches(OLESTR("file/x.txt")));          // a file there fails later, at creation
  EXPECT_FALSE(Reaches(OLESTR("real/deeper/"), /*include_item=*/true));
}

TEST_F(ReachesThroughLinkTest, VerifiedParentIsRememberedOnlyWhenAllLevelsAreFolders) {
  EXPECT_FALSE(Reaches(OLESTR("real/deeper/a.txt")));
  const std::string remembered = testsupport::Utf8(std::basic_string<WCHAR>(verified_.data()));
  EXPECT_EQ(remembered, (temp_ / "out").string() + "\\real/deeper");
  EXPECT_FALSE(Reaches(OLESTR("missing/a.txt")));
  EXPECT_EQ(testsupport::Utf8(std::basic_string<WCHAR>(verified_.data())), remembered);
  // A link that appears under a remembered parent's sibling is still found.
  EXPECT_TRUE(Reaches(OLESTR("real/inner/a.txt")));
}

TEST_F(ReachesThroughLinkTest, TellsWhetherTheParentIsThere) {
  struct Case {
    const WCHAR* item;
    bool parent_exists;
  };
  // Twice under the same parent: found, then remembered.
  const Case cases[] = {{OLESTR("real/deeper/a.txt"), true}, {OLESTR("real/deeper/b.txt"), true},
                        {OLESTR("real/x.txt"), true},        {OLESTR("missing/c.txt"), false},
                        {OLESTR("file/d.txt"), false},       {OLESTR("top.txt"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(std::basic_string<WCHAR>(c.item)));
    bool parent_exists = !c.parent_exists;
    EXPECT_FALSE(
        ReachesThroughLink(output_, WideString(c.item), false, &verified_, &parent_exists));
    EXPECT_EQ(parent_exists, c.parent_exists);
  }
}

}  // namespace
