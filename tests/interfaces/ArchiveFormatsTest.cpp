// The format table against the public header's format values and the files of each format: the
// library, 7z.dll and orv7z all take their formats from it.
#include "interfaces/ArchiveFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orv7ZipIntf.h"

namespace {

TEST(ArchiveFormatsTest, ValuesAreThoseOfThePublicHeader) {
  struct Case {
    Orv7ZiplibIntf::CompressionType type;
    const char* name;
    const GUID* class_id;
    bool single_item;
  };
  const Case cases[] = {
      {Orv7ZiplibIntf::CompressionTypeXz, "xz", &kClsidXzHandler, true},
      {Orv7ZiplibIntf::CompressionTypeZip, "zip", &kClsidZipHandler, false},
      {Orv7ZiplibIntf::CompressionTypeGzip, "gzip", &kClsidGzipHandler, true},
  };
  ASSERT_EQ(std::size(cases), std::size(kArchiveFormats));
  for (const Case& c : cases) {
    const ArchiveFormat* format = FormatOfValue(c.type);
    ASSERT_NE(format, nullptr) << c.name;
    EXPECT_EQ(format->name, c.name);
    EXPECT_TRUE(SameClassId(format->class_id, *c.class_id)) << c.name;
    EXPECT_EQ(format->single_item, c.single_item) << c.name;
    EXPECT_EQ(FormatNamed(c.name), format);
    EXPECT_EQ(FormatOfClassId(*c.class_id), format);
  }
  for (int value : {0, 4, -1, 100})
    EXPECT_EQ(FormatOfValue(value), nullptr) << value;
  for (const char* name : {"", "XZ", "gz", "tar"})
    EXPECT_EQ(FormatNamed(name), nullptr) << name;
  EXPECT_EQ(FormatOfClassId(MakeHandlerClassId(0x77)), nullptr);
}

TEST(ArchiveFormatsTest, DetectsFormatsFromTheirFirstBytes) {
  struct Case {
    std::vector<uint8_t> head;
    const char* format;  // null: none
  };
  const Case cases[] = {
      {{0xFD, '7', 'z', 'X', 'Z', 0x00, 0x00, 0x04}, "xz"},
      {{0x1F, 0x8B, 0x08, 0x00}, "gzip"},
      {{'P', 'K', 0x03, 0x04, 0x14}, "zip"},
      {{'P', 'K', 0x05, 0x06}, "zip"},  // an empty archive: its end record alone
      {{'P', 'K', 0x07, 0x08}, "zip"},  // a spanned one
      // Too short for the signature, or another one.
      {{0xFD, '7', 'z', 'X', 'Z'}, nullptr},
      {{0x1F}, nullptr},
      {{'P', 'K', 0x03}, nullptr},
      {{'P', 'K', 0x01, 0x02}, nullptr},
      {{0x1F, 0x9D}, nullptr},  // compress(1)
      {{'B', 'Z', 'h', '9'}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    const ArchiveFormat* detected = DetectFormat(c.head);
    if (c.format == nullptr) {
      EXPECT_EQ(detected, nullptr) << (detected != nullptr ? detected->name : "");
    } else {
      ASSERT_NE(detected, nullptr) << c.format;
      EXPECT_EQ(detected->name, c.format);
    }
  }
  EXPECT_EQ(LongestSignature(), 6u);
}

}  // namespace
