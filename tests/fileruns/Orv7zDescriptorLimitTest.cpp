// orv7z under a low descriptor limit (Linux): a run that runs out of descriptors fails as any
// other failed run does, with its message printed, and the tool never aborts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileRunTestSupport.h"

namespace fileruns {
namespace {

using testsupport::ShellQuote;

class Orv7zDescriptorLimitTest : public RunTest {};

TEST_F(Orv7zDescriptorLimitTest, RunningOutOfDescriptorsFailsTheRunWithItsMessage) {
  MakeZip(temp_ / "t.zip", {{.name = "a.txt", .data = "alpha"}});
  const fs::path printed = temp_ / "printed.txt";
  // Every limit from one that leaves the tool almost nothing to one under which the run
  // completes; somewhere between, the output file is the open that fails.
  bool output_open_failed = false;
  bool completed = false;
  for (int limit = 4; limit <= 24 && !completed; ++limit) {
    const std::string number = std::to_string(limit);
    SCOPED_TRACE("descriptor limit " + number);
    const fs::path out = temp_ / ("o" + number);
    fs::create_directories(out);
    // The shell sets its redirections up first, with descriptors to spare.
    std::string command = "exec >" + ShellQuote(printed.string()) + " 2>/dev/null </dev/null";
    command += " && ulimit -n " + number + " && exec " + ShellQuote(ORV7Z_PATH) + " folder ";
    command += ShellQuote((temp_ / "t.zip").string()) + " " + ShellQuote(out.string());
    const int status = testsupport::RunCommand(command);
    const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(printed);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_TRUE(status == 0 || status == 1) << "status " << status << ", printed: " << text;
    completed = status == 0;
    if (text.find("Error: Can not open output file" + out.string() + "\\a.txt") !=
        std::string::npos) {
      EXPECT_EQ(status, 1);
      EXPECT_FALSE(fs::exists(out / "a.txt"));
      output_open_failed = true;
    }
  }
  EXPECT_TRUE(output_open_failed) << "no limit made the output open fail";
  EXPECT_TRUE(completed) << "no limit let the run complete";
}

}  // namespace
}  // namespace fileruns
