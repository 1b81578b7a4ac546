// orv7z: usage, input errors, and memory mode on archives made here by xz and gzip.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using testsupport::MakeTestData;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs orv7z with `arguments` (already quoted for the shell), its output kept in `dir`.
ToolRun RunTool(const TempDir& dir, const std::string& arguments) {
  ToolRun run;
  run.status = RunCommand(ShellQuote(ORV7Z_PATH) + " " + arguments + " > " +
                          ShellQuote((dir / "stdout").string()) + " 2> " +
                          ShellQuote((dir / "stderr").string()));
  const std::vector<uint8_t> out = ReadFileBytes(dir / "stdout");
  const std::vector<uint8_t> err = ReadFileBytes(dir / "stderr");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

std::string Q(const std::filesystem::path& path) {
  return ShellQuote(path.string());
}

TEST(Orv7zTest, HelpAndUsageErrors) {
  TempDir dir;
  const ToolRun help = RunTool(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: orv7z"), std::string::npos);
  EXPECT_NE(help.out.find("orv7z memory xz|gzip ARCHIVE [OUTPUT|-]"), std::string::npos);
  EXPECT_NE(help.out.find("orv7z --version"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status: 0 success; 1"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const ToolRun version = RunTool(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "orv7z " ORV7Z_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const char* bad[] = {"",
                       "frobnicate",
                       "memory",
                       "memory xz",
                       "memory zip a b",
                       "memory lzma a b",
                       "memory xz a b c"};
  for (const char* arguments : bad) {
    const ToolRun run = RunTool(dir, arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_NE(run.err.find("orv7z"), std::string::npos) << arguments;
  }
}

TEST(Orv7zTest, MissingOrUnreadableInputIsAnInputError) {
  TempDir dir;
  const ToolRun missing = RunTool(dir, "memory xz " + Q(dir / "missing.xz") + " " + Q(dir / "o"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "o"));

  const ToolRun folder = RunTool(dir, "memory xz " + Q(dir.path()) + " -");
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;

  // Root reads anything, so the refusal is made by an unprivileged child.
  WriteFileBytes(dir / "secret.xz", {1, 2, 3});
  ASSERT_EQ(chmod((dir / "secret.xz").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const int status = testsupport::RunUnprivileged([&] {
    return RunCommand(ShellQuote(ORV7Z_PATH) + " memory xz " + Q(dir / "secret.xz") + " - 2> " +
                      Q(dir / "denied"));
  });
  ASSERT_NE(status, 125) << "could not drop privileges";
  EXPECT_EQ(status, 2);
  const std::vector<uint8_t> denied = ReadFileBytes(dir / "denied");
  EXPECT_NE(std::string(denied.begin(), denied.end()).find("Permission denied"), std::string::npos);
}

TEST(Orv7zTest, MemoryModeWritesTheDataToAFileOrStandardOutput) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(300000, 21);
  WriteFileBytes(dir / "data", data);
  ASSERT_EQ(RunCommand("xz -c < " + Q(dir / "data") + " > " + Q(dir / "data.xz")), 0);
  ASSERT_EQ(RunCommand("gzip -c < " + Q(dir / "data") + " > " + Q(dir / "data.gz")), 0);
  for (const char* archive : {"xz data.xz", "gzip data.gz"}) {
    const std::string format(archive, std::string(archive).find(' '));
    const std::string file = std::string(archive).substr(format.size() + 1);
    const ToolRun to_file =
        RunTool(dir, "memory " + format + " " + Q(dir / file) + " " + Q(dir / "out"));
    EXPECT_EQ(to_file.status, 0) << archive << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_TRUE(ReadFileBytes(dir / "out") == data) << archive;

    for (const char* dash : {" -", ""}) {
      const ToolRun to_stdout = RunTool(dir, "memory " + format + " " + Q(dir / file) + dash);
      EXPECT_EQ(to_stdout.status, 0) << archive;
      EXPECT_TRUE(to_stdout.out == std::string(data.begin(), data.end())) << archive;
      EXPECT_EQ(to_stdout.err, "");
    }
  }
}

TEST(Orv7zTest, AFailedRunExitsWithOne) {
  TempDir dir;
  WriteFileBytes(dir / "not.xz", MakeTestData(100, 3));
  const ToolRun run = RunTool(dir, "memory xz " + Q(dir / "not.xz") + " " + Q(dir / "out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Error: Can not open file as archive\n");
  EXPECT_NE(run.err.find("failed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
