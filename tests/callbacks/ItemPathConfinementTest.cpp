// Tests of the confinement rule on the syntax of item paths.
#include "callbacks/ItemPathConfinement.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

TEST(LeavesOutputLocationTest, Table) {
  struct Case {
    const WCHAR* path;
    bool leaves;
  };
  // A component that is exactly ".." is refused even where it would stay inside, as in "a/..",
  // while dots within a longer name pass. A leading separator of either kind is refused. So is a
  // colon in second place after a letter or digit, as in "1:x", but "ab:c" passes.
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
    // Names the path in a failure message, since the rows share one check.
    SCOPED_TRACE(testsupport::Utf8(c.path));
    EXPECT_EQ(LeavesOutputLocation(WideString(c.path)), c.leaves);
  }
}

}  // namespace
