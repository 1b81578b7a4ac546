// orv7z through the tool itself: usage, input errors, the memory mode, standard input and output,
// list, test, x and progress, on archives made here by xz, gzip and python's zipfile.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "tools/Orv7zRun.h"

namespace {

using orv7ztest::Q;
using orv7ztest::RunTool;
using testsupport::MakeTestData;
using testsupport::ProgramRun;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// A path as orv7z takes it on its command line: UTF-8, on every system.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

TEST(Orv7zTest, HelpAndUsageErrors) {
  const ProgramRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: orv7z"), std::string::npos);
  EXPECT_NE(help.out.find("orv7z memory xz|gzip ARCHIVE [OUTPUT|-]"), std::string::npos);
  EXPECT_NE(help.out.find("orv7z --version"), std::string::npos);
  EXPECT_NE(
      help.out.find("Exit status, the same for the same failure in every command:\n  0  success"),
      std::string::npos);
  EXPECT_EQ(help.err, "");

  // Standard output is binary on Windows too: the line ends are the same on every system.
  const ProgramRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "orv7z " ORV7Z_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"frobnicate"},
                                                     {"memory"},
                                                     {"memory", "xz"},
                                                     {"memory", "zip", "a", "b"},
                                                     {"memory", "lzma", "a", "b"},
                                                     {"memory", "xz", "a", "b", "c"}};
  for (const std::vector<std::string>& arguments : bad) {
    const ProgramRun run = RunTool(arguments);
    const std::string line = testing::PrintToString(arguments);
    EXPECT_EQ(run.status, 2) << line;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_NE(run.err.find("orv7z"), std::string::npos) << line;
  }
}

// Each argument reaches orv7z as one, byte for byte (it names an unknown command back): on
// Windows the runner quotes them by the C runtime's rules, which the child parses back.
TEST(Orv7zTest, ArgumentsArriveAsWritten) {
  const std::string arguments[] = {"",
                                   "two words",
                                   "tab\there",
                                   "a\"quote",
                                   "\"",
                                   "back\\slash",
                                   "back\\\\\"quote",
                                   "trailing\\",
                                   "trailing space \\\\",
                                   "\\\\server\\share\\",
                                   "'single' $HOME *"};
  for (const std::string& argument : arguments) {
    const ProgramRun run = RunTool({argument, "second"});
    EXPECT_EQ(run.status, 2) << argument;
    EXPECT_NE(run.err.find("orv7z: unknown command '" + argument + "'"), std::string::npos)
        << argument << " -> " << run.err;
  }
}

TEST(Orv7zTest, MissingInputOrAFolderIsAnInputError) {
  TempDir dir;
  const ProgramRun missing =
      RunTool({"memory", "xz", (dir / "missing.xz").string(), (dir / "o").string()});
  EXPECT_EQ(missing.status, 2);
  // The C runtime's text, which Windows and Wine word as Linux does.
  EXPECT_EQ(missing.err,
            "orv7z: " + (dir / "missing.xz").string() + ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "o"));

  // Windows refuses to open a folder as a file (EACCES); orv7z names the reason alike.
  const ProgramRun folder = RunTool({"memory", "xz", dir.path().string(), "-"});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;
  EXPECT_EQ(folder.out, "");
}

// Left out on Windows, which has no unprivileged child to make the refusal.
TEST(Orv7zTest, UnreadableInputIsAnInputError) {
  TempDir dir;
  // Root reads anything, so the refusal is made by an unprivileged child.
  WriteFileBytes(dir / "secret.xz", {1, 2, 3});
  ASSERT_EQ(chmod((dir / "secret.xz").string().c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.path().string().c_str(), 0777), 0);
  // The child runs a copy of orv7z and its libraries that it can reach: the build tree may lie
  // in a folder private to root. Below a folder of the test's own, so that the copy's RUNPATH
  // entry $ORIGIN/../lib names nothing that another user made.
  TempDir tool_dir;
  ASSERT_EQ(chmod(tool_dir.path().string().c_str(), 0755), 0);
  const std::filesystem::path tool =
      testsupport::CopyProgramWithLibraries(ORV7Z_PATH, tool_dir / "bin");
  ASSERT_EQ(chmod((tool_dir / "bin").string().c_str(), 0755), 0);
  const int status = testsupport::RunUnprivileged([&] {
    const ProgramRun run =
        testsupport::RunProgram(tool, {"memory", "xz", (dir / "secret.xz").string(), "-"});
    testsupport::WriteFileText(dir / "denied", run.err);
    return run.status;
  });
  ASSERT_NE(status, 125) << "could not drop privileges";
  EXPECT_EQ(status, 2);
  const std::vector<uint8_t> denied = ReadFileBytes(dir / "denied");
  EXPECT_NE(std::string(denied.begin(), denied.end()).find("Permission denied"), std::string::npos);
}

TEST(Orv7zTest, MemoryModeWritesTheDataToAFileOrStandardOutput) {
  TempDir dir;
  // Line ends among the bytes: a text-mode standard output on Windows would change them.
  const std::vector<uint8_t> data = MakeTestData(300000, 21);
  WriteFileBytes(dir / "data", data);
  ASSERT_EQ(RunCommand("xz -c < " + Q(dir / "data") + " > " + Q(dir / "data.xz")), 0);
  ASSERT_EQ(RunCommand("gzip -c < " + Q(dir / "data") + " > " + Q(dir / "data.gz")), 0);
  const struct {
    const char* format;
    const char* file;
  } archives[] = {{"xz", "data.xz"}, {"gzip", "data.gz"}};
  for (const auto& archive : archives) {
    SCOPED_TRACE(archive.format);
    const std::string path = (dir / archive.file).string();
    const ProgramRun to_file = RunTool({"memory", archive.format, path, (dir / "out").string()});
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_TRUE(ReadFileBytes(dir / "out") == data);

    for (const std::vector<std::string>& dash : {std::vector<std::string>{"-"}, {}}) {
      std::vector<std::string> arguments = {"memory", archive.format, path};
      arguments.insert(arguments.end(), dash.begin(), dash.end());
      const ProgramRun to_stdout = RunTool(arguments);
      EXPECT_EQ(to_stdout.status, 0);
      EXPECT_TRUE(to_stdout.out == std::string(data.begin(), data.end()));
      EXPECT_EQ(to_stdout.err, "");
    }
  }
}

// Names beyond any one code page (accents, CJK, a character beyond 16 bits) reach orv7z whole and
// name the files it reads and writes, in the memory mode and in a file mode.
TEST(Orv7zTest, NamesBeyondAsciiNameTheFiles) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(20000, 5);
  WriteFileBytes(dir / "data", data);
  ASSERT_EQ(RunCommand("xz -c < " + Q(dir / "data") + " > " + Q(dir / "data.xz")), 0);
  // The host's shell is given ASCII names only; the archive takes its own name here.
  const std::filesystem::path archive = dir.path() / std::filesystem::path(u8"dé-中-😀.xz");
  std::filesystem::rename(dir / "data.xz", archive);
  const struct {
    std::vector<std::string> mode;
    const char8_t* output;
  } cases[] = {{{"memory", "xz"}, u8"sortie-é.txt"}, {{"file", "xz"}, u8"出力-😀.bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode[0]);
    const std::filesystem::path output = dir.path() / std::filesystem::path(c.output);
    std::vector<std::string> arguments = c.mode;
    arguments.push_back(Utf8(archive));
    arguments.push_back(Utf8(output));
    const ProgramRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::exists(output) && ReadFileBytes(output) == data);
  }
}

// The input's size is read in 64 bits: an input of 4 GiB and one byte (sparse, so made at once) is
// refused before any of it is read, where a 32-bit size would have wrapped to one byte.
TEST(Orv7zTest, MemoryModeRefusesAnInputBeyondItsLimit) {
  TempDir dir;
  const std::filesystem::path big = dir / "big.xz";
  ASSERT_EQ(RunCommand("truncate -s 4294967297 " + Q(big)), 0);
  const ProgramRun run = RunTool({"memory", "xz", big.string(), (dir / "out").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "orv7z: " + big.string() + ": larger than 4294967295 bytes\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(Orv7zTest, AFailedRunExitsWithOne) {
  TempDir dir;
  WriteFileBytes(dir / "not.xz", MakeTestData(100, 3));
  const ProgramRun run =
      RunTool({"memory", "xz", (dir / "not.xz").string(), (dir / "out").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Error: Can not open file as archive\n");
  EXPECT_NE(run.err.find("failed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
