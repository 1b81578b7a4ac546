// Tests of the case-insensitive comparisons.
#include "fs/CaseFolding.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

TEST(CaseFoldingTest, EqualIgnoringCase) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    bool expected;
  } cases[] = {
      {OLESTR("abc"), OLESTR("abc"), true},
      {OLESTR("abc"), OLESTR("ABC"), true},
      {OLESTR(":S:$data"), OLESTR(":s:$DATA"), true},
      {OLESTR("\u00c4BC"), OLESTR("\u00e4bc"), true},  // Ä and ä, folded by the system
      {OLESTR("\u00e9t\u00e9"), OLESTR("\u00c9T\u00c9"), true},
      {OLESTR("\u0436"), OLESTR("\u0416"), true},  // Cyrillic zhe
      {OLESTR("abc"), OLESTR("abcd"), false},
      {OLESTR("abcd"), OLESTR("abc"), false},
      {OLESTR("a"), OLESTR("b"), false},
      {OLESTR("["), OLESTR("{"), false},  // only a to z fold among ASCII
      {OLESTR("@"), OLESTR("`"), false},
      {OLESTR("\u00e9"), OLESTR("e"), false},
      {OLESTR("stra\u00dfe"), OLESTR("STRASSE"), false},  // one unit folds to one unit
      {OLESTR(""), OLESTR(""), true},
      {OLESTR(""), OLESTR("a"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.expected)
        << testsupport::Utf8(c.a) << " / " << testsupport::Utf8(c.b);
  }
  EXPECT_TRUE(EqualIgnoringCase(nullptr, OLESTR("")));
  EXPECT_FALSE(EqualIgnoringCase(OLESTR("x"), nullptr));
}

TEST(CaseFoldingTest, EqualToAsciiIgnoringCase) {
  struct Case {
    const WCHAR* wide;
    const char* ascii;
    bool expected;
  } cases[] = {
      {OLESTR(":$DATA"), ":$DATA", true},
      {OLESTR(":$data"), ":$DATA", true},
      {OLESTR(":$DaTa"), ":$dAtA", true},
      {OLESTR(":$DAT"), ":$DATA", false},
      {OLESTR(":$DATAX"), ":$DATA", false},
      {OLESTR("\u00e9"), "\xE9", true},   // a byte is the unit of the same value
      {OLESTR("\u00c9"), "\xE9", false},  // no folding above U+007F
      {OLESTR("\u0130"), "i", false},
      {OLESTR("["), "{", false},
      {OLESTR(""), "", true},
      {OLESTR("a"), "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualToAsciiIgnoringCase(c.wide, c.ascii), c.expected) << c.ascii;
  }
  EXPECT_TRUE(EqualToAsciiIgnoringCase(nullptr, nullptr));
}

}  // namespace
