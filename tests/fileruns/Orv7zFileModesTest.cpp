// orv7z's file, xz and folder modes, run as a separate process on archives made here.
#include <gtest/gtest.h>

#include <string>

#include "FileRunTestSupport.h"

namespace fileruns {
namespace {

using testsupport::ShellQuote;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class Orv7zFileModesTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    testsupport::WriteFileBytes(temp_ / "data.bin", data_);
    RunShell("cd " + Q(temp_.path()) +
             " && xz -k data.bin && gzip -k data.bin && zip -q tree.zip data.bin");
  }

  ToolRun Tool(const std::string& arguments) {
    ToolRun run;
    run.status = testsupport::RunCommand(ShellQuote(ORV7Z_PATH) + " " + arguments + " > " +
                                         Q(temp_ / "stdout") + " 2> " + Q(temp_ / "stderr"));
    const auto out = testsupport::ReadFileBytes(temp_ / "stdout");
    const auto err = testsupport::ReadFileBytes(temp_ / "stderr");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
  }

  static std::string Q(const fs::path& path) { return ShellQuote(path.string()); }

  const std::vector<uint8_t> data_ = testsupport::MakeTestData(100000, 11);
};

TEST_F(Orv7zFileModesTest, EachModeExtracts) {
  struct Case {
    std::string arguments;
    fs::path output;
  };
  const Case cases[] = {
      {"xz " + Q(temp_ / "data.bin.xz") + " " + Q(temp_ / "o1" / "x.bin"), temp_ / "o1" / "x.bin"},
      {"file xz " + Q(temp_ / "data.bin.xz") + " " + Q(temp_ / "o2.bin"), temp_ / "o2.bin"},
      {"file gzip " + Q(temp_ / "data.bin.gz") + " " + Q(temp_ / "o3.bin"), temp_ / "o3.bin"},
      {"file zip " + Q(temp_ / "tree.zip") + " " + Q(temp_ / "o4" / "unused"),
       temp_ / "o4" / "data.bin"},
      {"folder " + Q(temp_ / "tree.zip") + " " + Q(temp_ / "o5" / "deep"),
       temp_ / "o5" / "deep" / "data.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testsupport::ReadFileBytes(c.output), data_);
  }
}

TEST_F(Orv7zFileModesTest, FailedRunsAndUsageErrors) {
  // A failed run: the library's message, a line end, and the tool's own word on stderr.
  ToolRun run = Tool("file gzip " + Q(temp_ / "data.bin.xz") + " " + Q(temp_ / "never.bin"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\n");
  EXPECT_EQ(run.err,
            "orv7z: extracting '" + (temp_ / "data.bin.xz").string() + "' failed (result 1)\n");
  run = Tool("folder " + Q(temp_ / "missing.zip") + " " + Q(temp_ / "o"));
  EXPECT_EQ(run.status, 1);
  run = Tool("xz " + Q(temp_ / "data.bin.xz") + " " + Q(temp_.path()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Error: Can not delete output file" + temp_.path().string() + "\n");
  EXPECT_FALSE(fs::exists(temp_ / "never.bin"));

  for (const char* arguments :
       {"file", "file xz a", "file rar a b", "xz a", "xz a b c", "folder a", "folder a b c"}) {
    SCOPED_TRACE(arguments);
    run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("orv7z: "), std::string::npos);
  }
  run = Tool("--help");
  for (const char* line : {"orv7z file xz|zip|gzip ARCHIVE OUTFILE", "orv7z xz ARCHIVE OUTFILE",
                           "orv7z folder ARCHIVE FOLDER"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace fileruns
