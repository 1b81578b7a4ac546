// What stands on disk before a run, on every system: a read-only file that another hard link
// names is replaced without a change to that other name, and over-long item paths are refused
// before anything is made.
#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"
#include "OutputFolderTest.h"

namespace fileruns {
namespace {

using Tree = std::map<std::string, std::string>;

class OnDiskTest : public OutputFolderTest {};

bool IsReadOnly(const fs::path& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

TEST_F(OnDiskTest, ReplacingAReadOnlyHardLinkLeavesTheOtherNameAlone) {
  const fs::path shared = outside_ / "shared.txt";
  testsupport::WriteFileText(shared, "shared");
  fs::permissions(shared, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_hard_link(shared, out_ / "h.txt");
  ASSERT_TRUE(IsReadOnly(out_ / "h.txt"));
  const Outcome outcome = ExtractInto({{.name = "h.txt", .data = "new"}});
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(ReadTree(out_), Tree({{"h.txt", "new"}}));
  EXPECT_EQ(ReadTree(outside_), Tree({{"shared.txt", "shared"}}));
  EXPECT_TRUE(IsReadOnly(shared));
  EXPECT_EQ(fs::hard_link_count(shared), 1u);
}

TEST_F(OnDiskTest, OverLongNamesAreRefusedBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    std::string item;
  };
  std::string dots;
  std::string levels;
  for (int i = 0; i < 16400; ++i) {
    dots += "./";
    levels += "a/";
  }
  const Case cases[] = {{"dots", dots + "x"}, {"levels", levels + "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = ExtractInto({{.name = c.item, .data = "x"}});
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, "Error: Can not open output file" + out_.string() + "\\" + c.item);
    EXPECT_TRUE(ReadTree(out_).empty());
  }
}

}  // namespace
}  // namespace fileruns
