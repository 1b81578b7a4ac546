// orv7z's file, xz and folder modes, run as a separate process on archives made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileRunTestSupport.h"

namespace fileruns {
namespace {

using testsupport::ProgramRun;
using testsupport::ShellQuote;

// orv7z's own messages go to standard error, which stays in the C runtime's text mode on
// Windows (Wine's runtime does the same): there a line ends with "\r\n". Standard output is
// binary on every system.
#ifdef _WIN32
constexpr char kErrorLineEnd[] = "\r\n";
#else
constexpr char kErrorLineEnd[] = "\n";
#endif

class Orv7zFileModesTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    testsupport::WriteFileBytes(temp_ / "data.bin", data_);
    RunShell("cd " + ShellQuote(temp_.path().string()) +
             " && xz -k data.bin && gzip -k data.bin && zip -q tree.zip data.bin");
  }

  // Runs orv7z itself, without a shell.
  static ProgramRun Tool(const std::vector<std::string>& arguments) {
    return testsupport::RunProgram(ORV7Z_PATH, arguments);
  }

  std::string In(const std::string& name) const { return (temp_ / name).string(); }

  const std::vector<uint8_t> data_ = testsupport::MakeTestData(100000, 11);
};

TEST_F(Orv7zFileModesTest, EachModeExtracts) {
  struct Case {
    std::vector<std::string> arguments;
    fs::path output;
  };
  const Case cases[] = {
      {{"xz", In("data.bin.xz"), (temp_ / "o1" / "x.bin").string()}, temp_ / "o1" / "x.bin"},
      {{"file", "xz", In("data.bin.xz"), In("o2.bin")}, temp_ / "o2.bin"},
      {{"file", "gzip", In("data.bin.gz"), In("o3.bin")}, temp_ / "o3.bin"},
      {{"file", "zip", In("tree.zip"), (temp_ / "o4" / "unused").string()},
       temp_ / "o4" / "data.bin"},
      {{"folder", In("tree.zip"), (temp_ / "o5" / "deep").string()},
       temp_ / "o5" / "deep" / "data.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testsupport::ReadFileBytes(c.output), data_);
  }
}

TEST_F(Orv7zFileModesTest, FailedRunsAndUsageErrors) {
  // A failed run: the library's message, a line end, and the tool's own word on stderr.
  ProgramRun run = Tool({"file", "gzip", In("data.bin.xz"), In("never.bin")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\n");
  EXPECT_EQ(run.err, "orv7z: " + In("data.bin.xz") + ": decompression failed" + kErrorLineEnd);
  // A missing archive is the tool's own finding, as in every mode.
  run = Tool({"folder", In("missing.zip"), In("o")});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "orv7z: " + In("missing.zip") + ": No such file or directory" + kErrorLineEnd);
  // A folder where the output should go: an output that cannot be written.
  run = Tool({"xz", In("data.bin.xz"), temp_.path().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "Error: Can not delete output file" + temp_.path().string() + "\n");
  EXPECT_FALSE(fs::exists(temp_ / "never.bin"));

  const std::vector<std::vector<std::string>> usage_errors = {{"file"},
                                                              {"file", "xz", "a"},
                                                              {"file", "rar", "a", "b"},
                                                              {"xz", "a"},
                                                              {"xz", "a", "b", "c"},
                                                              {"folder", "a"},
                                                              {"folder", "a", "b", "c"}};
  for (const std::vector<std::string>& arguments : usage_errors) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("orv7z: "), std::string::npos);
  }
  run = Tool({"--help"});
  for (const char* line : {"orv7z file xz|zip|gzip ARCHIVE OUTFILE", "orv7z xz ARCHIVE OUTFILE",
                           "orv7z folder ARCHIVE FOLDER"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace fileruns
