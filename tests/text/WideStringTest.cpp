// Tests of WideString: the sizing rules, every operation and the capacity errors.
#include "text/WideString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Pins down how the wide string sizes its block as well as the text it holds. The growth rule is
// checked alone first, then through the operations: appends grow with slack, while construction,
// copies, assignments and concatenation size exactly. Comparing data() before and after a call
// shows whether the block was kept, and a shared helper checks the length, capacity and
// terminator. Refused capacities arrive as a thrown int and must leave the string as it was.
std::basic_string<WCHAR> Text(const WideString& s) {
  return std::basic_string<WCHAR>(s.data(), s.length());
}

// A string of `units` units 'x' in an exact block.
WideString Filled(uint32_t units) {
  std::basic_string<WCHAR> text(units, OLESTR('x'));
  return WideString(text.c_str());
}

// Checks the invariants that every operation keeps.
void ExpectWellFormed(const WideString& s) {
  // ASSERT_NE returns from this helper alone: a null pointer skips the reads below, but the
  // calling test goes on.
  ASSERT_NE(s.data(), nullptr);
  EXPECT_LE(s.length(), s.capacity());
  // When length equals capacity this reads the unit at index capacity, so a block must hold one
  // unit more than its capacity.
  EXPECT_EQ(s.data()[s.length()], 0);
}

// Gives 0 when the body throws nothing, so comparing with a nonzero code also catches a missing
// error. Exceptions of other types pass through.
int CapacityErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (int code) {
    return code;
  }
  return 0;
}

TEST(GrowthTargetTest, Table) {
  struct Case {
    uint32_t needed;
    uint32_t target;
  };
  // The rows sit on both sides of each step: 10 + 5 + 16 is 31, which rounds down to 16 and gives
  // 15, while 11 + 5 + 16 is 32 and gives 31. The last two rows straddle the largest accepted
  // capacity, 0x3FFFFFFF.
  const Case cases[] = {{0, 15},
                        {1, 15},
                        {10, 15},
                        {11, 31},
                        {21, 31},
                        {22, 47},
                        {31, 47},
                        {32, 63},
                        {100, 159},
                        {1000, 1503},
                        {0x2AAAAAAA, 0x3FFFFFFF},
                        {0x2AAAAAAB, 0x4000000F}};
  for (const Case& c : cases) {
    EXPECT_EQ(GrowthTarget(c.needed), c.target) << c.needed;
    // Capacity leaves out the terminator, so with it the block is a multiple of 16 units.
    EXPECT_EQ(GrowthTarget(c.needed) % 16, 15u);
    // The second form of the same rule.
    EXPECT_EQ(GrowthTarget(c.needed), (c.needed + c.needed / 2 + 16) / 16 * 16 - 1);
  }
}

TEST(WideStringTest, NewStringIsEmptyWithCapacityThree) {
  WideString s;
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.capacity(), 3u);
  EXPECT_EQ(s.data()[0], 0);
  EXPECT_TRUE(s.empty());
}

TEST(WideStringTest, ConstructionAndCopyAreExact) {
  WideString a(OLESTR("hello"));
  EXPECT_EQ(Text(a), OLESTR("hello"));
  EXPECT_EQ(a.capacity(), 5u);
  ExpectWellFormed(a);

  a.AppendUnit(OLESTR('!'));  // capacity grows past the length
  WideString copy(a);
  EXPECT_EQ(Text(copy), OLESTR("hello!"));
  // The source has capacity 15 after growing, but the copy is sized from its length of 6.
  EXPECT_EQ(copy.capacity(), 6u);
  EXPECT_NE(copy.data(), a.data());

  WideString from_null(static_cast<const WCHAR*>(nullptr));
  EXPECT_EQ(from_null.length(), 0u);
  // A null pointer gives an exact empty block of capacity 0, unlike the default constructor's 3.
  EXPECT_EQ(from_null.capacity(), 0u);
  ExpectWellFormed(from_null);

  // The length is counted to the first 0 unit.
  const WCHAR embedded[] = {OLESTR('a'), OLESTR('b'), 0, OLESTR('c'), 0};
  EXPECT_EQ(WideString(embedded).length(), 2u);
}

TEST(WideStringTest, AppendUnitGrowsOnlyWhenFull) {
  WideString s;
  const WCHAR* block = s.data();
  for (int i = 0; i < 3; ++i)
    s.AppendUnit(static_cast<WCHAR>(OLESTR('a') + i));
  EXPECT_EQ(s.data(), block);
  EXPECT_EQ(s.capacity(), 3u);
  // The block is full at 3 units, and GrowthTarget(3) is 15: 3 + 1 + 16 is 20, rounded down to 16,
  // less 1.
  s.AppendUnit(OLESTR('d'));
  EXPECT_EQ(s.capacity(), 15u);
  EXPECT_EQ(Text(s), OLESTR("abcd"));
  ExpectWellFormed(s);
  // Logarithmic growth: each block is GrowthTarget of the length that filled the last one.
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 200; ++i) {
    const uint32_t before = s.capacity();
    s.AppendUnit(OLESTR('z'));
    if (s.capacity() != before)
      capacities.push_back(s.capacity());
  }
  // The rule takes the full length, not the length plus one: 31 gives 47, where 32 would give 63.
  // The string ends at 204 units, so 287 is the last step.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{31, 47, 79, 127, 191, 287}));
}

TEST(WideStringTest, AppendGrowsByGrowthTargetAndKeepsBlockWhenItFits) {
  WideString s;
  s.Append(Filled(20));
  EXPECT_EQ(s.length(), 20u);
  // Twenty units do not fit the first capacity of 3, and 20 + 10 + 16 is 46, which rounds down to
  // 32 and gives 31.
  EXPECT_EQ(s.capacity(), 31u);
  const WCHAR* block = s.data();
  s.Append(Filled(11));  // 31 units: exactly the room left
  EXPECT_EQ(s.data(), block);
  EXPECT_EQ(s.capacity(), 31u);
  EXPECT_EQ(s.length(), 31u);
  s.Append(WideString());  // nothing to add
  EXPECT_EQ(s.data(), block);
  s.Append(Filled(1));
  EXPECT_EQ(s.capacity(), GrowthTarget(32));
  ExpectWellFormed(s);
}

TEST(WideStringTest, AppendOfItself) {
  WideString s(OLESTR("abc"));
  // Six units do not fit capacity 3, so the source text lies in the very block being replaced and
  // must be read before that block is released.
  s.Append(s);  // grows
  EXPECT_EQ(Text(s), OLESTR("abcabc"));
  s.Append(s);  // capacity 15: fits in place
  EXPECT_EQ(Text(s), OLESTR("abcabcabcabc"));
  EXPECT_EQ(s.capacity(), 15u);
  ExpectWellFormed(s);
}

TEST(WideStringTest, AssignSizesExactlyAndNeverShrinks) {
  WideString s;
  s.Append(Filled(20));
  ASSERT_EQ(s.capacity(), 31u);
  s.Assign(Filled(100));
  // Exact sizing: an append that needed 100 units would have grown to 159.
  EXPECT_EQ(s.capacity(), 100u);
  EXPECT_EQ(s.length(), 100u);
  const WCHAR* block = s.data();
  s.Assign(WideString(OLESTR("small")));
  EXPECT_EQ(s.capacity(), 100u);
  EXPECT_EQ(s.data(), block);
  EXPECT_EQ(Text(s), OLESTR("small"));
  s.Assign(OLESTR("zero-terminated text"));
  EXPECT_EQ(Text(s), OLESTR("zero-terminated text"));
  EXPECT_EQ(s.capacity(), 100u);
  s.Assign(static_cast<const WCHAR*>(nullptr));
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.capacity(), 100u);
  ExpectWellFormed(s);

  WideString t(OLESTR("abc"));
  t = WideString(OLESTR("abcdefgh"));  // operator= is Assign
  EXPECT_EQ(t.capacity(), 8u);
  EXPECT_EQ(Text(t), OLESTR("abcdefgh"));
}

TEST(WideStringTest, AssignOfItselfChangesNothing) {
  WideString s(OLESTR("same"));
  // Leaves slack, 5 units in a capacity of 15, so a self-assignment that rebuilt the block at its
  // exact size would show in the checks below.
  s.AppendUnit(OLESTR('!'));
  const WCHAR* block = s.data();
  const uint32_t capacity = s.capacity();
  s.Assign(s);
  const WideString& alias = s;
  s = alias;
  EXPECT_EQ(s.data(), block);
  EXPECT_EQ(s.capacity(), capacity);
  EXPECT_EQ(Text(s), OLESTR("same!"));
}

TEST(WideStringTest, AssignRange) {
  WideString s;
  // There is no 0 unit at the end, so only the count bounds the read.
  const WCHAR unterminated[] = {OLESTR('a'), OLESTR('b'), OLESTR('c'), OLESTR('d')};
  s.AssignRange(unterminated, 4);
  EXPECT_EQ(Text(s), OLESTR("abcd"));
  EXPECT_EQ(s.capacity(), 4u);
  s.AssignRange(unterminated, 2);
  EXPECT_EQ(Text(s), OLESTR("ab"));
  EXPECT_EQ(s.capacity(), 4u);
  s.AssignRange(nullptr, 0);
  EXPECT_EQ(s.length(), 0u);
  ExpectWellFormed(s);
  // A part of its own text.
  s.Assign(OLESTR("0123456789"));
  // Source and destination overlap in one block: units 4 to 6 move to the front, and the
  // terminator must not overwrite them before they are copied.
  s.AssignRange(s.data() + 4, 3);
  EXPECT_EQ(Text(s), OLESTR("456"));
}

TEST(WideStringTest, FromPrefixAndConcatenate) {
  const WideString s(OLESTR("prefix"));
  struct Case {
    uint32_t n;
    std::basic_string<WCHAR> expected;
  } cases[] = {{0, OLESTR("")}, {3, OLESTR("pre")}, {6, OLESTR("prefix")}, {100, OLESTR("prefix")}};
  for (const Case& c : cases) {
    WideString p = WideString::FromPrefix(c.n, s);
    EXPECT_EQ(Text(p), c.expected) << c.n;
    EXPECT_EQ(p.capacity(), p.length());
    ExpectWellFormed(p);
  }
  WideString both =
      WideString::Concatenate(WideString(OLESTR("C:\\out")), WideString(OLESTR("\\a.txt")));
  EXPECT_EQ(Text(both), OLESTR("C:\\out\\a.txt"));
  // Six units and six units, with no slack for later appends.
  EXPECT_EQ(both.capacity(), 12u);
  ExpectWellFormed(both);
  WideString empty = WideString::Concatenate(WideString(), WideString());
  EXPECT_EQ(empty.capacity(), 0u);
  ExpectWellFormed(empty);
}

TEST(WideStringTest, AppendWidenedTakesBytesAsUnits) {
  WideString s(OLESTR("x"));
  // Where plain char is signed, 0xE9 is negative, and widening it directly would give 0xFFE9
  // instead of 0x00E9.
  s.AppendWidened("\x41\xE9");
  EXPECT_EQ(Text(s), (std::basic_string<WCHAR>{OLESTR('x'), 0x41, 0xE9}));
  s.AppendWidened(":$DATA");
  EXPECT_EQ(Text(s), (std::basic_string<WCHAR>{OLESTR('x'), 0x41, 0xE9}) + OLESTR(":$DATA"));
  // The two-byte append had already grown the block to 15, so nine units fit without another step;
  // GrowthTarget(9) is 15 too.
  EXPECT_EQ(s.capacity(), GrowthTarget(9));
  s.AppendWidened("");
  s.AppendWidened(nullptr);
  EXPECT_EQ(s.length(), 9u);
  ExpectWellFormed(s);
}

TEST(WideStringTest, TruncateAndClearKeepTheBlock) {
  WideString s(OLESTR("abcdef"));
  const WCHAR* block = s.data();
  // A length past the end is ignored: truncating never extends the text.
  s.Truncate(10);
  EXPECT_EQ(Text(s), OLESTR("abcdef"));
  s.Truncate(6);
  EXPECT_EQ(Text(s), OLESTR("abcdef"));
  s.Truncate(2);
  EXPECT_EQ(Text(s), OLESTR("ab"));
  EXPECT_EQ(s.capacity(), 6u);
  ExpectWellFormed(s);
  s.Clear();
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.capacity(), 6u);
  EXPECT_EQ(s.data(), block);
  ExpectWellFormed(s);
}

TEST(WideStringTest, SetCapacityAndGrowForOne) {
  WideString s(OLESTR("abc"));
  s.SetCapacity(40);
  EXPECT_EQ(s.capacity(), 40u);
  EXPECT_EQ(Text(s), OLESTR("abc"));
  s.SetCapacity(3);  // smaller is allowed down to the length
  EXPECT_EQ(s.capacity(), 3u);
  EXPECT_EQ(Text(s), OLESTR("abc"));
  s.GrowForOne();
  EXPECT_EQ(s.capacity(), 15u);
  WideString empty(OLESTR(""));
  // This block has capacity 0, the smallest start, and the rule still gives 15, so growth does not
  // depend on having some capacity already.
  empty.GrowForOne();
  EXPECT_EQ(empty.capacity(), 15u);
  ExpectWellFormed(empty);
}

TEST(WideStringTest, RefusedCapacitiesThrowAndLeaveTheStringUnchanged) {
  struct Case {
    const char* what;
    // The last value also guards the arithmetic: in 32 bits, adding one unit for the terminator to
    // 0xFFFFFFFF would wrap to 0.
    std::function<void(WideString&)> op;
  } cases[] = {
      {"below the length", [](WideString& s) { s.SetCapacity(2); }},
      {"above the limit", [](WideString& s) { s.SetCapacity(0x40000000); }},
      {"far above the limit", [](WideString& s) { s.SetCapacity(0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    // A new string for each case, so that one refused call cannot affect the next.
    WideString s(OLESTR("abc"));
    const WCHAR* block = s.data();
    EXPECT_EQ(CapacityErrorOf([&] { c.op(s); }), 20130221) << c.what;
    EXPECT_EQ(s.data(), block) << c.what;
    EXPECT_EQ(s.capacity(), 3u) << c.what;
    EXPECT_EQ(Text(s), OLESTR("abc")) << c.what;
  }
}

// One costly case: an append whose needed length is past 715,827,882 units, where GrowthTarget
// passes the limit. The appended text is narrow (about 683 MiB); nothing wide is allocated.
TEST(WideStringTest, AppendPastTheGrowthLimitThrows) {
  // With the four units of "keep" the needed length is 0x2AAAAAAF, whose growth target is
  // 0x4000000F, just past the limit.
  const size_t bytes = 0x2AAAAAAB;
  std::unique_ptr<char[]> huge(new char[bytes + 1]);
  std::memset(huge.get(), 'a', bytes);
  huge[bytes] = 0;
  WideString s(OLESTR("keep"));
  EXPECT_EQ(CapacityErrorOf([&] { s.AppendWidened(huge.get()); }), 20130221);
  EXPECT_EQ(Text(s), OLESTR("keep"));
  EXPECT_EQ(s.capacity(), 4u);
  // One byte less fits the limit exactly: GrowthTarget(0x2AAAAAAA) is 0x3FFFFFFF. That needs a
  // 2 GiB wide block, so it is checked through the pure rule only (GrowthTargetTest).
}

// The largest capacity is accepted. The 2 GiB block is allocated but never written beyond its
// first unit, so it costs address space rather than memory.
TEST(WideStringTest, LargestCapacityIsAccepted) {
  WideString s(OLESTR("ab"));
  s.SetCapacity(0x3FFFFFFF);
  EXPECT_EQ(s.capacity(), 0x3FFFFFFFu);
  // The text must survive the move to the larger block.
  EXPECT_EQ(Text(s), OLESTR("ab"));
  ExpectWellFormed(s);
}

}  // namespace
