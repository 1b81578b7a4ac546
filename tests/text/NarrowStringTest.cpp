// Tests of NarrowString: its empty block and the capacity rule.
#include "text/NarrowString.h"

#include <gtest/gtest.h>

namespace {

TEST(NarrowStringTest, NewStringIsEmptyWithCapacityThree) {
  NarrowString s;
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.capacity(), 3u);
  EXPECT_EQ(s.data()[0], 0);
}

TEST(NarrowStringTest, SetCapacityGivesAnEmptyBlockOfThatSize) {
  NarrowString s;
  for (uint32_t capacity : {0u, 1u, 100u, 3u}) {
    s.SetCapacity(capacity);
    EXPECT_EQ(s.capacity(), capacity);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.data()[0], 0);
  }
}

TEST(NarrowStringTest, CapacityAboveTheLimitThrowsAndLeavesTheString) {
  for (uint32_t capacity : {0x40000000u, 0xFFFFFFFFu}) {
    NarrowString s;
    const char* block = s.data();
    int code = 0;
    try {
      s.SetCapacity(capacity);
    } catch (int thrown) {
      code = thrown;
    }
    EXPECT_EQ(code, 20130220) << capacity;
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.capacity(), 3u);
  }
}

// The largest capacity is accepted; the 1 GiB block is written only at its first byte.
TEST(NarrowStringTest, LargestCapacityIsAccepted) {
  NarrowString s;
  s.SetCapacity(0x3FFFFFFF);
  EXPECT_EQ(s.capacity(), 0x3FFFFFFFu);
  EXPECT_EQ(s.data()[0], 0);
}

}  // namespace
