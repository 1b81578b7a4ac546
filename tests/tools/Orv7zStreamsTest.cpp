// orv7z's streams: "-" for standard input (read to its end) and standard output, data and the
// library's messages kept apart, and one exit status per failure in every mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "tools/Orv7zRun.h"

namespace {

using orv7ztest::MakeSingleItemArchives;
using orv7ztest::MakeZip;
using orv7ztest::Q;
using orv7ztest::RunTool;
using orv7ztest::Text;
using orv7ztest::Tool;
using testsupport::MakeTestData;
using testsupport::ProgramRun;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Replaces every "@A" in `arguments` by `archive` and "@O" by `output`.
std::vector<std::string> Fill(std::vector<std::string> arguments, const std::string& archive,
                              const std::string& output) {
  for (std::string& argument : arguments) {
    if (argument == "@A")
      argument = archive;
    else if (argument == "@O")
      argument = output;
  }
  return arguments;
}

// Through a pipe, whose size nothing tells: more than a pipe holds at once, so that a single
// read, or a read by the file's size, gets less than all.
TEST(Orv7zShellTest, StandardInputIsReadToItsEnd) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(300000, 8, /*compressible=*/false);
  MakeSingleItemArchives(dir.path(), "data", data);
  MakeZip(dir / "data.zip", "zipfile.ZipFile(path, 'w').write(path[:-4], 'inner.bin')");
  const std::string tool = Tool();
  const std::string xz = Q(dir / "data.xz");
  const std::string gz = Q(dir / "data.gz");
  const std::string out = Q(dir / "out");
  const std::string cases[] = {
      "cat " + xz + " | " + tool + " memory xz - " + out,
      tool + " xz - " + out + " < " + xz,
      "cat " + gz + " | " + tool + " file gzip - " + out,
      "cat " + xz + " | " + tool + " x - > " + out,
      "cat " + gz + " | " + tool + " memory gzip - - > " + out,
  };
  for (const std::string& command : cases) {
    SCOPED_TRACE(command);
    std::filesystem::remove(dir / "out");
    ASSERT_EQ(RunCommand(command), 0);
    EXPECT_TRUE(ReadFileBytes(dir / "out") == data);
  }
  // A zip file from standard input, into a folder; list and test read it alike.
  ASSERT_EQ(
      RunCommand("cat " + Q(dir / "data.zip") + " | " + tool + " folder - " + Q(dir / "unzipped")),
      0);
  EXPECT_TRUE(ReadFileBytes(dir / "unzipped" / "inner.bin") == data);
  EXPECT_EQ(RunCommand(tool + " -q test - < " + Q(dir / "data.zip") + " > /dev/null"), 0);
#if !defined(_WIN32)
  // A named pipe given as the archive is copied alike, and its item is named after the pipe.
  const std::string fifo = Q(dir / "piped.gz");
  ASSERT_EQ(RunCommand("mkfifo " + fifo + " && (cat " + gz + " > " + fifo + " &) && " + tool +
                       " list " + fifo + " > " + out),
            0);
  EXPECT_NE(Text(ReadFileBytes(dir / "out")).find("  piped\n"), std::string::npos);
#endif
}

TEST(Orv7zTest, StandardOutputCarriesTheDataOnly) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(200000, 4);
  MakeSingleItemArchives(dir.path(), "data", data);
  const std::string xz = (dir / "data.xz").string();
  const std::string gz = (dir / "data.gz").string();
  const std::vector<std::vector<std::string>> cases = {
      {"xz", xz, "-"},           {"file", "xz", xz, "-"},
      {"file", "gzip", gz, "-"}, {"memory", "gzip", gz, "-"},
      {"memory", "xz", xz},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const std::string line = testing::PrintToString(arguments);
    const ProgramRun run = RunTool(arguments);
    EXPECT_EQ(run.status, 0) << line << run.err;
    EXPECT_TRUE(run.out == Text(data)) << line;
    EXPECT_EQ(run.err, "") << line;
  }
  // A zip file has many items, and a folder is no stream.
  EXPECT_EQ(RunTool({"file", "zip", xz, "-"}).status, 2);
  EXPECT_EQ(RunTool({"folder", xz, "-"}).status, 2);
}

// A gzip member whose CRC does not match: all its data decodes, then the check fails. The data
// goes to standard output as xz and gzip pass it on; the library's message goes, with its own
// text, to standard error.
TEST(Orv7zTest, ADamagedArchiveKeepsDataAndMessagesApart) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(100000, 12);
  MakeSingleItemArchives(dir.path(), "data", data);
  std::vector<uint8_t> damaged = ReadFileBytes(dir / "data.gz");
  damaged[damaged.size() - 8] ^= 0xFF;  // the trailer's CRC-32
  WriteFileBytes(dir / "bad.gz", damaged);
  const std::string bad = (dir / "bad.gz").string();
  const struct {
    std::vector<std::string> arguments;
    bool data_out;  // the file run passes on what it decoded; the memory run hands back none
  } cases[] = {{{"file", "gzip", bad, "-"}, true}, {{"memory", "gzip", bad, "-"}, false}};
  for (const auto& c : cases) {
    const std::string line = testing::PrintToString(c.arguments);
    const ProgramRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, 1) << line;
    if (c.data_out) {
      EXPECT_TRUE(run.out == Text(data)) << line;
    }
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << line;
    EXPECT_EQ(run.err, "  :  Error : CRC Failed\norv7z: " + bad + ": decompression failed\n")
        << line;
  }
  // To a file, the library's messages stay where the library prints them.
  const ProgramRun to_file = RunTool({"file", "gzip", bad, (dir / "out").string()});
  EXPECT_EQ(to_file.status, 1);
  EXPECT_EQ(to_file.out, "  :  Error : CRC Failed\n");
  EXPECT_EQ(to_file.err, "orv7z: " + bad + ": decompression failed\n");
}

// The exit statuses: 2 for what the tool cannot read itself (with the system's reason), 1 for an
// archive that is not one, in every mode alike.
TEST(Orv7zTest, TheSameFailureHasTheSameExitStatusInEveryMode) {
  TempDir dir;
  WriteFileBytes(dir / "noise", MakeTestData(5000, 77, /*compressible=*/false));
  std::filesystem::create_directory(dir / "folder");
  const std::vector<std::vector<std::string>> modes = {{"memory", "xz", "@A", "@O"},
                                                       {"memory", "gzip", "@A", "@O"},
                                                       {"file", "xz", "@A", "@O"},
                                                       {"file", "gzip", "@A", "@O"},
                                                       {"file", "zip", "@A", "@O"},
                                                       {"xz", "@A", "@O"},
                                                       {"folder", "@A", "@O"},
                                                       {"x", "@A", "@O"},
                                                       {"list", "@A"},
                                                       {"test", "@A"}};
  const struct {
    std::string archive;
    int status;
    std::string reason;  // the whole of standard error for a status of 2
  } failures[] = {
      {(dir / "missing").string(), 2, "No such file or directory"},
      {(dir / "folder").string(), 2, "Is a directory"},
      {(dir / "noise").string(), 1, ""},
  };
  const std::string output = (dir / "out").string();
  for (const auto& failure : failures) {
    for (const std::vector<std::string>& mode : modes) {
      const std::vector<std::string> arguments = Fill(mode, failure.archive, output);
      const std::string line = testing::PrintToString(arguments);
      const ProgramRun run = RunTool(arguments);
      EXPECT_EQ(run.status, failure.status) << line << run.err;
      if (failure.status == 2) {
        EXPECT_EQ(run.err, "orv7z: " + failure.archive + ": " + failure.reason + "\n") << line;
      } else {
        EXPECT_EQ(run.err.rfind("orv7z: " + failure.archive + ": ", 0), 0u) << line << run.err;
      }
    }
  }
}

}  // namespace
