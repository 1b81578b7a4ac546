// Tests of the one way messages are printed.
#include "callbacks/Messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// The bytes that have reached standard output's file, as the system sees it: what a host on
// another C runtime, or the next program in a pipe, can see.
long long BytesInStandardOutput() {
  struct stat status {};
  return fstat(1, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

TEST(PrintPieceTest, EachPieceReachesTheStreamWhenItIsPrinted) {
  std::vector<long long> sizes;
  const std::string printed = testsupport::CaptureStdout([&] {
    PrintPiece(kErrorPrefix);
    sizes.push_back(BytesInStandardOutput());
    PrintPiece(kExtractError);
    sizes.push_back(BytesInStandardOutput());
  });
  EXPECT_EQ(printed, "Error: Extract Error");
  EXPECT_EQ(sizes, (std::vector<long long>{7, 20}));
}

}  // namespace
