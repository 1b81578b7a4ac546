// Tests of QuorString and QuorFilePath::GetDirectory.
#include "quorbase/QuorFilePath.h"

#include <gtest/gtest.h>

#include <string>

#include "quorbase/QuorString.h"

namespace {

// Builds the text from Length and not up to the terminator, so a wrong stored length makes a
// comparison fail.
std::basic_string<WCHAR> Text(const QuorString& text) {
  return std::basic_string<WCHAR>(text.Text(), text.Length());
}

TEST(QuorStringTest, NullIsEmptyAndTextIsCopied) {
  QuorString empty(nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Text()[0], OLESTR('\0'));

  std::basic_string<WCHAR> source = OLESTR("C:\\out\\x.bin");
  QuorString copy(source.c_str());
  // Changing the source after construction shows that the object holds characters of its own and
  // not the caller's pointer.
  source[0] = OLESTR('D');
  QuorString second = copy;
  EXPECT_EQ(Text(copy), OLESTR("C:\\out\\x.bin"));
  EXPECT_EQ(Text(second), OLESTR("C:\\out\\x.bin"));
  EXPECT_EQ(second.Length(), 12u);
}

// is_folder says how the path is meant: as a file, whose last component is dropped, or as a
// folder, which is its own directory.
struct DirectoryCase {
  const WCHAR* path;
  bool is_folder;
  const WCHAR* directory;
};

class GetDirectoryTest : public testing::TestWithParam<DirectoryCase> {};

TEST_P(GetDirectoryTest, GivesTheFolder) {
  const DirectoryCase& c = GetParam();
  // A null path goes through QuorString, which makes it empty, and an empty path gives an empty
  // directory and not ".".
  QuorFilePath path(QuorString(c.path), c.is_folder);
  EXPECT_EQ(Text(path.GetDirectory()), std::basic_string<WCHAR>(c.directory));
}

// For a file, the text before the last separator of either kind is the result, and a run of
// separators goes as a whole: "a//c.txt" gives "a". A bare name gives ".", even behind a drive
// letter as in "C:x.bin". A root keeps its separator, so "C:\x.bin" gives "C:\" and "//x.bin"
// gives "/". For a folder only trailing separators are dropped, and again a root keeps one.
INSTANTIATE_TEST_SUITE_P(
    Paths, GetDirectoryTest,
    testing::Values(DirectoryCase{OLESTR("C:\\out\\x.bin"), false, OLESTR("C:\\out")},
                    DirectoryCase{OLESTR("/tmp/out/x.bin"), false, OLESTR("/tmp/out")},
                    DirectoryCase{OLESTR("a\\b/c.txt"), false, OLESTR("a\\b")},
                    DirectoryCase{OLESTR("a//c.txt"), false, OLESTR("a")},
                    DirectoryCase{OLESTR("a/b/"), false, OLESTR("a/b")},
                    DirectoryCase{OLESTR("x.bin"), false, OLESTR(".")},
                    DirectoryCase{OLESTR("C:x.bin"), false, OLESTR(".")},
                    DirectoryCase{OLESTR("/x.bin"), false, OLESTR("/")},
                    DirectoryCase{OLESTR("\\x.bin"), false, OLESTR("\\")},
                    DirectoryCase{OLESTR("//x.bin"), false, OLESTR("/")},
                    DirectoryCase{OLESTR("C:\\x.bin"), false, OLESTR("C:\\")},
                    DirectoryCase{OLESTR("C:/x.bin"), false, OLESTR("C:/")},
                    DirectoryCase{OLESTR("C:\\"), false, OLESTR("C:\\")},
                    DirectoryCase{OLESTR("/"), false, OLESTR("/")},
                    DirectoryCase{OLESTR("../x"), false, OLESTR("..")},
                    DirectoryCase{OLESTR(""), false, OLESTR("")},
                    DirectoryCase{nullptr, false, OLESTR("")},
                    DirectoryCase{OLESTR("C:\\out\\"), true, OLESTR("C:\\out")},
                    DirectoryCase{OLESTR("C:\\out"), true, OLESTR("C:\\out")},
                    DirectoryCase{OLESTR("out"), true, OLESTR("out")},
                    DirectoryCase{OLESTR("C:\\"), true, OLESTR("C:\\")},
                    DirectoryCase{OLESTR("//"), true, OLESTR("/")},
                    DirectoryCase{nullptr, true, OLESTR("")}));

}  // namespace
