// FormatDecimal: digits, terminator and the room it uses.
#include "callbacks/FormatDecimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FormatDecimalTest, WritesDigitsAndTerminatorOnly) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  // The values sit where the number of digits changes and at the 32-bit maximum, whose ten digits
  // and terminator take 11 bytes.
  const Case cases[] = {{0, "0"},
                        {9, "9"},
                        {10, "10"},
                        {100, "100"},
                        {123456789, "123456789"},
                        {1000000000, "1000000000"},
                        {0xFFFFFFFF, "4294967295"}};
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    FormatDecimal(c.value, buffer);
    const size_t length = std::strlen(c.text);
    // The length comes from the expected text, not from the buffer, so a missing terminator fails
    // the next check instead of sending a string read past the end.
    EXPECT_EQ(std::string(buffer, length), c.text) << c.value;
    EXPECT_EQ(buffer[length], '\0') << c.value;
    // Nothing is written past the terminator.
    for (size_t i = length + 1; i < sizeof(buffer); ++i)
      EXPECT_EQ(buffer[i], 'x') << c.value;
  }
}

}  // namespace
