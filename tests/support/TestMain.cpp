// The test programs' main: GoogleTest's, run from a copy that an unprivileged child can reach
// when the program's own folder is private.
#include <gtest/gtest.h>

#include <optional>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = testsupport::RunFromReachableCopy(argc, argv))
    return *status;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
