// The interface and class identifiers of the shared header against their published text. The
// library and the module take both sides of every call from the same constants, so only this
// table catches a wrong one before the platform's own archive library would refuse it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "interfaces/ArchiveInterfaces.h"

namespace {

struct Identifier {
  const char* name;
  GUID constant;
  const char* text;  // as published: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
};

const Identifier kIdentifiers[] = {
    {"IUnknown", kIidUnknown, "{00000000-0000-0000-C000-000000000046}"},
    {"ISequentialInStream", kIidSequentialInStream, "{23170F69-40C1-278A-0000-000300010000}"},
    {"ISequentialOutStream", kIidSequentialOutStream, "{23170F69-40C1-278A-0000-000300020000}"},
    {"IInStream", kIidInStream, "{23170F69-40C1-278A-0000-000300030000}"},
    {"IOutStream", kIidOutStream, "{23170F69-40C1-278A-0000-000300040000}"},
    {"IStreamGetSize", kIidStreamGetSize, "{23170F69-40C1-278A-0000-000300060000}"},
    {"IStreamGetProps", kIidStreamGetProps, "{23170F69-40C1-278A-0000-000300080000}"},
    {"IStreamGetProps2", kIidStreamGetProps2, "{23170F69-40C1-278A-0000-000300090000}"},
    {"IProgress", kIidProgress, "{23170F69-40C1-278A-0000-000000050000}"},
    {"ICryptoGetTextPassword", kIidCryptoGetTextPassword, "{23170F69-40C1-278A-0000-000500100000}"},
    {"IArchiveOpenCallback", kIidArchiveOpenCallback, "{23170F69-40C1-278A-0000-000600100000}"},
    {"IArchiveExtractCallback", kIidArchiveExtractCallback,
     "{23170F69-40C1-278A-0000-000600200000}"},
    {"IInArchive", kIidInArchive, "{23170F69-40C1-278A-0000-000600600000}"},
    {"xz handler", kClsidXzHandler, "{23170F69-40C1-278A-1000-0001100C0000}"},
    {"zip handler", kClsidZipHandler, "{23170F69-40C1-278A-1000-000110010000}"},
    {"gzip handler", kClsidGzipHandler, "{23170F69-40C1-278A-1000-000110EF0000}"},
};

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f')
    return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

// The 16 bytes of a GUID in memory, as the text names it: the first three groups are the
// little-endian fields Data1, Data2 and Data3 (x64 Windows' layout), the last two the eight bytes
// of Data4 in order. Empty when the text is not of the published form.
std::optional<std::array<uint8_t, 16>> ParseGuid(const std::string& text) {
  // The digits of each group and whether its bytes are stored reversed.
  const struct {
    size_t digits;
    bool little_endian;
  } groups[] = {{8, true}, {4, true}, {4, true}, {4, false}, {12, false}};
  if (text.size() != 38 || text.front() != '{' || text.back() != '}')
    return std::nullopt;
  std::array<uint8_t, 16> bytes{};
  size_t at = 1;
  size_t out = 0;
  for (size_t g = 0; g < std::size(groups); ++g) {
    if (g > 0 && text[at++] != '-')
      return std::nullopt;
    const size_t count = groups[g].digits / 2;
    std::array<uint8_t, 6> group{};
    for (size_t i = 0; i < count; ++i) {
      const std::optional<unsigned> high = HexDigit(text[at++]);
      const std::optional<unsigned> low = HexDigit(text[at++]);
      if (!high || !low)
        return std::nullopt;
      group[i] = static_cast<uint8_t>(*high << 4 | *low);
    }
    for (size_t i = 0; i < count; ++i)
      bytes[out++] = groups[g].little_endian ? group[count - 1 - i] : group[i];
  }
  return bytes;
}

std::string Hex(const uint8_t* bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < 16; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

TEST(InterfaceIdsTest, ReaderTakesThePublishedFormOnly) {
  const std::optional<std::array<uint8_t, 16>> parsed =
      ParseGuid("{01234567-89AB-CDEF-0123-456789abcdef}");
  ASSERT_TRUE(parsed.has_value());
  const std::array<uint8_t, 16> expected = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                            0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(*parsed, expected);
  EXPECT_FALSE(ParseGuid("01234567-89AB-CDEF-0123-456789ABCDEF").has_value());
  EXPECT_FALSE(ParseGuid("{01234567-89AB-CDEF-0123-456789ABCDE}").has_value());
  EXPECT_FALSE(ParseGuid("{01234567-89AB-CDEF-0123-456789ABCDEG}").has_value());
  EXPECT_FALSE(ParseGuid("{01234567+89AB-CDEF-0123-456789ABCDEF}").has_value());
}

TEST(InterfaceIdsTest, ConstantsHaveTheirPublishedValues) {
  static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");
  for (const Identifier& id : kIdentifiers) {
    SCOPED_TRACE(id.name);
    const std::optional<std::array<uint8_t, 16>> expected = ParseGuid(id.text);
    ASSERT_TRUE(expected.has_value()) << id.text;
    uint8_t actual[16];
    std::memcpy(actual, &id.constant, sizeof(actual));
    EXPECT_EQ(Hex(actual), Hex(expected->data())) << id.text;
  }
}

// Two names with one value would let one interface answer for another.
TEST(InterfaceIdsTest, EveryIdentifierIsDistinct) {
  std::set<std::string> seen;
  for (const Identifier& id : kIdentifiers) {
    uint8_t bytes[16];
    std::memcpy(bytes, &id.constant, sizeof(bytes));
    EXPECT_TRUE(seen.insert(Hex(bytes)).second) << id.name;
  }
  EXPECT_EQ(seen.size(), std::size(kIdentifiers));
}

}  // namespace
