// Tests of the Windows rules for item names, which apply on every system when asked for.
#include "callbacks/ItemNameRules.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

TEST(HasWindowsReservedNameTest, Table) {
  struct Case {
    const WCHAR* path;
    bool reserved;
  };
  const Case cases[] = {
      // Devices, alone, in any case, before an extension, spaces or a colon, at any level.
      {OLESTR("CON"), true},
      {OLESTR("nul"), true},
      {OLESTR("Aux"), true},
      {OLESTR("prn"), true},
      {OLESTR("aux.txt"), true},
      {OLESTR("com1.log"), true},
      {OLESTR("COM9"), true},
      {OLESTR("lpt1"), true},
      {OLESTR("LPT9.x.y"), true},
      {OLESTR("nul.tar.gz"), true},
      {OLESTR("con .txt"), true},
      {OLESTR("CON:x"), true},
      {OLESTR("a/con/b.txt"), true},
      {OLESTR("a\\NUL"), true},
      {OLESTR("dir/aux.h"), true},
      {OLESTR("COM\u00B9"), true},
      {OLESTR("lpt\u00B3.txt"), true},
      // Names that Windows trims.
      {OLESTR("a."), true},
      {OLESTR("b "), true},
      {OLESTR("dir./x"), true},
      {OLESTR("x/dir /y"), true},
      {OLESTR("..."), true},
      {OLESTR("a/b./"), true},
      // Ordinary names.
      {OLESTR("console"), false},
      {OLESTR("con1"), false},
      {OLESTR("acon"), false},
      {OLESTR("nulx.txt"), false},
      {OLESTR("COM0"), false},
      {OLESTR("COM10"), false},
      {OLESTR("LPT"), false},
      {OLESTR("com"), false},
      {OLESTR("COM\u2074"), false},
      {OLESTR("x.con"), false},
      {OLESTR("a .txt"), false},
      {OLESTR(".hidden"), false},
      {OLESTR("a/./b"), false},
      {OLESTR("a/."), false},
      {OLESTR("dir/"), false},
      {OLESTR("a//b"), false},
      {OLESTR(""), false},
      {OLESTR("a.txt"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Utf8(c.path));
    EXPECT_EQ(HasWindowsReservedName(WideString(c.path), NameRules::kWindows), c.reserved);
    EXPECT_FALSE(HasWindowsReservedName(WideString(c.path), NameRules::kPosix));
  }
}

TEST(HasWindowsReservedNameTest, SystemRulesAreTheTargetSystems) {
  EXPECT_EQ(SystemNameRules(), ORV_TARGET_IS_WINDOWS ? NameRules::kWindows : NameRules::kPosix);
}

}  // namespace
