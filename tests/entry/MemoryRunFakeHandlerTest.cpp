// The in-memory run against the scripted fake handler, for what no real archive produces:
// operation results such as 9 or -1, several items, failing Open and Extract, test and skip.
#include <gtest/gtest.h>

#include <string>

#include "MemoryRunTestUtil.h"

namespace {

using entrytest::Bytes;
using entrytest::RunBuffer;
using entrytest::RunOutcome;

constexpr int kXz = 1;
constexpr int kGzip = 3;

struct Case {
  const char* script;
  int result;
  const char* printed;
  bool out_null;
  const char* data;
};

void ExpectRun(const Case& c, int type) {
  const RunOutcome outcome = RunBuffer(Bytes(c.script), type);
  EXPECT_EQ(outcome.result, c.result) << c.script;
  EXPECT_EQ(outcome.printed, c.printed) << c.script;
  ASSERT_FALSE(outcome.out_untouched) << c.script;
  EXPECT_EQ(outcome.out_null, c.out_null) << c.script;
  EXPECT_EQ(std::string(outcome.data.begin(), outcome.data.end()), c.data) << c.script;
}

TEST(MemoryRunFakeHandlerTest, AFailedItemFailsTheRunThoughExtractSucceeds) {
  const Case cases[] = {
      {"item data=hello result=9\n", 1, "  :  Error #9", false, "hello"},
      {"item data=abc result=-1\n", 1, "  :  Error #4294967295", false, "abc"},
      {"item data=abc result=3\n", 1, "  :  Error : CRC Failed", false, "abc"},
      {"item result=5\n", 1, "  :  Error : Unexpected end of data", true, ""},
      // A failed item before a good one still fails the run; the host gets the newest block.
      {"item data=first result=2\nitem data=second\n", 1, "  :  Error : Data Error", false,
       "second"},
  };
  for (const Case& c : cases) {
    ExpectRun(c, kXz);
    ExpectRun(c, kGzip);
  }
}

TEST(MemoryRunFakeHandlerTest, OnlyTheNewestItemReachesTheHost) {
  // The blocks of the earlier items are freed with their streams (the sanitizer build reports a
  // leak otherwise).
  const Case cases[] = {
      {"item data=aaa\nitem data=bbbb\nitem data=cc\n", 0, "", false, "cc"},
      {"item data=aaa\nitem data=bbbb\nitem\n", 0, "", true, ""},
      {"item data=aaa\nitem ask=1 data=zzz\n", 0, "Testing     ", true, ""},
      {"item data=aaa\nitem ask=2 data=zzz\n", 0, "Skipping    ", true, ""},
      {"item data=x repeat=300000\nitem data=y repeat=5\n", 0, "", false, "yyyyy"},
  };
  for (const Case& c : cases)
    ExpectRun(c, kXz);
}

TEST(MemoryRunFakeHandlerTest, AFailedExtractHandsOverWhatWasWritten) {
  const Case cases[] = {
      {"extract 0x80004005\nitem data=partial\n", 1, "Error: Extract Error", false, "partial"},
      {"extract 0x80004004\n", 1, "Error: Extract Error", true, ""},
      {"extract 1\nitem data=abc result=2\n", 1, "  :  Error : Data ErrorError: Extract Error",
       false, "abc"},
  };
  for (const Case& c : cases)
    ExpectRun(c, kXz);
}

TEST(MemoryRunFakeHandlerTest, AFailedOpenLeavesOutUntouched) {
  for (const char* script : {"open 1\nitem data=abc\n", "open 0x80004005\n", "no such line\n"}) {
    const RunOutcome outcome = RunBuffer(Bytes(script), kXz);
    EXPECT_EQ(outcome.result, 1) << script;
    EXPECT_EQ(outcome.printed, "Error: Can not open file as archive") << script;
    EXPECT_TRUE(outcome.out_untouched) << script;
  }
}

}  // namespace
