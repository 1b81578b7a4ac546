// The zip handler's parts linked directly: name decoding and UTF-8 handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip/EntryNames.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(EntryNamesTest, Utf8IsDecodedOnlyWhenWellFormed) {
  struct Case {
    std::string bytes;
    bool valid;
    std::u16string text;
  };
  const Case cases[] = {
      {"abc", true, u"abc"},
      {"\xC3\xA9", true, u"\u00e9"},
      {"\xE4\xB8\xAD", true, u"\u4e2d"},
      {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
      {"\xC3", false, u""},              // cut short
      {"\xC0\xAF", false, u""},          // overlong '/'
      {"\xE0\x80\xAF", false, u""},      // overlong '/'
      {"\xED\xA0\x80", false, u""},      // a surrogate
      {"\xF4\x90\x80\x80", false, u""},  // past U+10FFFF
      {"\x82", false, u""},              // a lone trail byte
  };
  for (const Case& c : cases) {
    std::u16string text;
    std::vector<uint8_t> bytes = Bytes(c.bytes);
    EXPECT_EQ(orvmodule::zip::DecodeUtf8(bytes.data(), bytes.size(), &text), c.valid) << c.bytes;
    if (c.valid) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(orvmodule::zip::EncodeUtf8(text), c.bytes);
    }
  }
  EXPECT_EQ(orvmodule::zip::EncodeUtf8(u"a\xD800"
                                       u"b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(EntryNamesTest, Cp437CoversEveryByte) {
  std::vector<uint8_t> bytes = {'A', 0x80, 0x9B, 0xE1, 0xFF};
  EXPECT_EQ(orvmodule::zip::DecodeCp437(bytes.data(), bytes.size()), u"A\u00c7\u00a2\u00df\u00a0");
  // A name that is not UTF-8 and has no flag is code page 437.
  EXPECT_EQ(orvmodule::zip::DecodeEntryName(bytes.data(), bytes.size(), 0, nullptr, 0),
            u"A\u00c7\u00a2\u00df\u00a0");
  // A flagged name that is not UTF-8 falls back to code page 437 rather than failing.
  EXPECT_EQ(orvmodule::zip::DecodeEntryName(bytes.data(), bytes.size(), 0x0800, nullptr, 0),
            u"A\u00c7\u00a2\u00df\u00a0");
}

}  // namespace
