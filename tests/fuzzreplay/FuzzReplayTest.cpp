// Replays every fuzz target's kept inputs in the normal suite: the failures ever found
// (fuzz/regressions/<target>/), so that a fixed finding stays fixed, and the corpus that the
// campaigns reduced to what adds coverage (fuzz/corpus/<target>/), so that the bodies' invariants
// are checked under the normal compiler and sanitizers on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzHarnesses.h"
#include "support/TestSupport.h"

namespace {

struct Target {
  const char* name;
  int (*body)(const uint8_t*, size_t);
};

class FuzzReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplayTest, KeptInputsRunClean) {
  int replayed = 0;
  for (const char* kind : {"regressions", "corpus"}) {
    const std::filesystem::path folder =
        std::filesystem::path(ORV_FUZZ_DIR) / kind / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.')
        continue;
      const std::vector<uint8_t> input = testsupport::ReadFileBytes(entry.path());
      SCOPED_TRACE(entry.path().string());
      // The bodies abort on a broken invariant; the sanitizers stop on memory errors.
      testsupport::CaptureStdout(
          [&] { EXPECT_EQ(GetParam().body(input.data(), input.size()), 0); });
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
  RecordProperty("replayed", replayed);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest,
                         ::testing::Values(Target{"memory_entry", FuzzMemoryEntry},
                                           Target{"zip_handler", FuzzZipHandler},
                                           Target{"path_syntax", FuzzPathSyntax},
                                           Target{"wide_string", FuzzWideString},
                                           Target{"parallel_inflate", FuzzParallelInflate}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
