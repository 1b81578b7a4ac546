// Tests of the case-insensitive comparisons.
#include "fs/CaseFolding.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

TEST(CaseFoldingTest, EqualIgnoringCase) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool expected;
  } cases[] = {
      {u"abc", u"abc", true},
      {u"abc", u"ABC", true},
      {u":S:$data", u":s:$DATA", true},
      {u"\u00c4BC", u"\u00e4bc", true},  // Ä and ä, folded by the system
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", true},
      {u"\u0436", u"\u0416", true},  // Cyrillic zhe
      {u"abc", u"abcd", false},
      {u"abcd", u"abc", false},
      {u"a", u"b", false},
      {u"[", u"{", false},  // only a to z fold among ASCII
      {u"@", u"`", false},
      {u"\u00e9", u"e", false},
      {u"stra\u00dfe", u"STRASSE", false},  // one unit folds to one unit
      {u"", u"", true},
      {u"", u"a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.expected)
        << testsupport::Utf8(c.a) << " / " << testsupport::Utf8(c.b);
  }
  EXPECT_TRUE(EqualIgnoringCase(nullptr, u""));
  EXPECT_FALSE(EqualIgnoringCase(u"x", nullptr));
}

TEST(CaseFoldingTest, EqualToAsciiIgnoringCase) {
  struct Case {
    const char16_t* wide;
    const char* ascii;
    bool expected;
  } cases[] = {
      {u":$DATA", ":$DATA", true},
      {u":$data", ":$DATA", true},
      {u":$DaTa", ":$dAtA", true},
      {u":$DAT", ":$DATA", false},
      {u":$DATAX", ":$DATA", false},
      {u"\u00e9", "\xE9", true},   // a byte is the unit of the same value
      {u"\u00c9", "\xE9", false},  // no folding above U+007F
      {u"\u0130", "i", false},
      {u"[", "{", false},
      {u"", "", true},
      {u"a", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualToAsciiIgnoringCase(c.wide, c.ascii), c.expected) << c.ascii;
  }
  EXPECT_TRUE(EqualToAsciiIgnoringCase(nullptr, nullptr));
}

}  // namespace
