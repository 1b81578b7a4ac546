// orv7z under a low descriptor limit (Linux): a run that runs out of descriptors fails as any
// other failed run does, with its message printed, and the tool never aborts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FileRunTestSupport.h"

namespace fileruns {
namespace {

// Runs orv7z with `arguments` in a child that holds nothing open but its standard streams
// (standard output into `printed`) and may open at most `limit` descriptors; its exit status,
// or -1 when a signal ended it.
int RunUnderLimit(int limit, const std::vector<std::string>& arguments, const fs::path& printed) {
  std::vector<std::string> texts = {ORV7Z_PATH};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    if (out == -1 || null == -1 || dup2(null, 0) == -1 || dup2(out, 1) == -1 ||
        dup2(null, 2) == -1 || close_range(3, ~0U, 0) != 0) {
      _exit(125);
    }
    const rlimit descriptors = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
      _exit(125);
    execv(argv[0], argv.data());
    _exit(126);
  }
  int status = 0;
  if (child == -1 || waitpid(child, &status, 0) != child)
    return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Orv7zDescriptorLimitTest : public RunTest {};

TEST_F(Orv7zDescriptorLimitTest, RunningOutOfDescriptorsFailsTheRunWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build's checks need descriptors of their own (UBSan's check of "
                  "an object's type probes memory through a pipe) and stop the tool first";
#endif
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
    const int status =
        RunUnderLimit(limit, {"folder", (temp_ / "t.zip").string(), out.string()}, printed);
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
