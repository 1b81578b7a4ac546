// Tests of QuorString and QuorFilePath::GetDirectory.
#include "quorbase/QuorFilePath.h"

#include <gtest/gtest.h>

#include <string>

#include "quorbase/QuorString.h"

namespace {

std::u16string Text(const QuorString& text) {
  return std::u16string(text.Text(), text.Length());
}

TEST(QuorStringTest, NullIsEmptyAndTextIsCopied) {
  QuorString empty(nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Text()[0], u'\0');

  std::u16string source = u"C:\\out\\x.bin";
  QuorString copy(source.c_str());
  source[0] = u'D';
  QuorString second = copy;
  EXPECT_EQ(Text(copy), u"C:\\out\\x.bin");
  EXPECT_EQ(Text(second), u"C:\\out\\x.bin");
  EXPECT_EQ(second.Length(), 12u);
}

struct DirectoryCase {
  const char16_t* path;
  bool is_folder;
  const char16_t* directory;
};

class GetDirectoryTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(GetDirectoryTest, GivesTheFolder) {
  const DirectoryCase& c = GetParam();
  QuorFilePath path(QuorString(c.path), c.is_folder);
  EXPECT_EQ(Text(path.GetDirectory()), std::u16string(c.directory));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GetDirectoryTest,
    testing::Values(
        DirectoryCase{u"C:\\out\\x.bin", false, u"C:\\out"},
        DirectoryCase{u"/tmp/out/x.bin", false, u"/tmp/out"},
        DirectoryCase{u"a\\b/c.txt", false, u"a\\b"}, DirectoryCase{u"a//c.txt", false, u"a"},
        DirectoryCase{u"a/b/", false, u"a/b"}, DirectoryCase{u"x.bin", false, u"."},
        DirectoryCase{u"C:x.bin", false, u"."}, DirectoryCase{u"/x.bin", false, u"/"},
        DirectoryCase{u"\\x.bin", false, u"\\"}, DirectoryCase{u"//x.bin", false, u"/"},
        DirectoryCase{u"C:\\x.bin", false, u"C:\\"}, DirectoryCase{u"C:/x.bin", false, u"C:/"},
        DirectoryCase{u"C:\\", false, u"C:\\"}, DirectoryCase{u"/", false, u"/"},
        DirectoryCase{u"../x", false, u".."}, DirectoryCase{u"", false, u""},
        DirectoryCase{nullptr, false, u""}, DirectoryCase{u"C:\\out\\", true, u"C:\\out"},
        DirectoryCase{u"C:\\out", true, u"C:\\out"}, DirectoryCase{u"out", true, u"out"},
        DirectoryCase{u"C:\\", true, u"C:\\"}, DirectoryCase{u"//", true, u"/"},
        DirectoryCase{nullptr, true, u""}));

}  // namespace
