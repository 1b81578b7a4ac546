// Tests of the confinement rules: the syntax of item paths, and links already on disk.
#include "archive/ItemPathConfinement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Checks the two confinement rules separately: LeavesOutputLocation judges the text of an item
// path alone, while ReachesThroughLink looks at real folders and links on disk. The table here
// needs no files; the fixture below builds a small tree with links at two depths and carries the
// remembered parent from call to call.
TEST(LeavesOutputLocationTest, Table) {
  struct Case {
    const char16_t* path;
    bool leaves;
  };
  // A level that is exactly ".." counts even where the path would end inside, as in "a/..". One
  // character before a colon reads as a drive, so "a:b" and "1:x" leave but "ab:c" does not.
  const Case cases[] = {
      {u"a.txt", false},       {u"a/b/c.txt", false},
      {u"a\\b\\c.txt", false}, {u"", false},
      {u"..a/b", false},       {u"a../b", false},
      {u"...", false},         {u"a/..b", false},
      {u"x/./y", false},       {u"name:stream", false},
      {u"ab:c", false},        {u"..", true},
      {u"../x", true},         {u"a/../../x", true},
      {u"a\\..\\x", true},     {u"a/..", true},
      {u"a/..\\b", true},      {u"/x", true},
      {u"\\x", true},          {u"//server/share/x", true},
      {u"\\\\?\\C:\\x", true}, {u"C:x", true},
      {u"c:/x", true},         {u"a:b", true},
      {u"1:x", true},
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
    // The item text is appended directly to this path, so it has to end with a separator.
    output_ = WideString(testsupport::Utf16((temp_ / "out").string() + "\\").c_str());
  }

  // With include_item the last level is tested as well, not just its parents. verified_ persists
  // between calls within a test, so earlier calls can affect later ones.
  bool Reaches(const char16_t* item, bool include_item = false) {
    return ReachesThroughLink(output_, WideString(item), include_item, &verified_);
  }

  testsupport::TempDir temp_;
  WideString output_;
  WideString verified_;
};

// Doubled separators must not hide a link: "real//inner/x.txt" is caught just like the same path
// with one slash.
TEST_F(ReachesThroughLinkTest, LevelsThatAreLinks) {
  EXPECT_FALSE(Reaches(u"plain.txt"));
  EXPECT_FALSE(Reaches(u"link"));  // the file itself is replaced, not written through
  EXPECT_TRUE(Reaches(u"link", /*include_item=*/true));
  EXPECT_TRUE(Reaches(u"link/x.txt"));
  EXPECT_TRUE(Reaches(u"link\\x.txt"));
  EXPECT_TRUE(Reaches(u"real/inner/x/y.txt"));
  EXPECT_TRUE(Reaches(u"real//inner/x.txt"));
  EXPECT_FALSE(Reaches(u"real/deeper/x.txt"));
  EXPECT_FALSE(Reaches(u"missing/link/x.txt"));  // nothing below a missing level exists
  EXPECT_FALSE(Reaches(u"file/x.txt"));          // a file there fails later, at creation
  EXPECT_FALSE(Reaches(u"real/deeper/", /*include_item=*/true));
}

// After "real/deeper/a.txt" the remembered text is the output path plus "real/deeper", without the
// file name. A missing parent leaves it unchanged, because a link could still be made there later.
TEST_F(ReachesThroughLinkTest, VerifiedParentIsRememberedOnlyWhenAllLevelsAreFolders) {
  EXPECT_FALSE(Reaches(u"real/deeper/a.txt"));
  const std::string remembered = testsupport::Utf8(std::u16string(verified_.data()));
  EXPECT_EQ(remembered, (temp_ / "out").string() + "\\real/deeper");
  EXPECT_FALSE(Reaches(u"missing/a.txt"));
  EXPECT_EQ(testsupport::Utf8(std::u16string(verified_.data())), remembered);
  // A link that appears under a remembered parent's sibling is still found.
  EXPECT_TRUE(Reaches(u"real/inner/a.txt"));
}

}  // namespace
