// orv7z list, test and x, which find the format from the archive's first bytes and drive
// 7z.dll's own interfaces (list, test) or the library (x).
#include <gtest/gtest.h>

#include <algorithm>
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
using testsupport::MakeTestData;
using testsupport::ProgramRun;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Two files and a folder, with Unix modes and extended-timestamp fields (UTC, whatever the local
// time zone), the second file stored so that its bytes can be damaged.
const char kZipScript[] =
    "def add(z, name, data, mode, stored=False):\n"
    "    info = zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8))\n"
    "    info.external_attr = mode << 16\n"
    "    info.create_system = 3\n"
    "    info.extra = struct.pack('<HHBI', 0x5455, 5, 1, 1614834367)\n"
    "    info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED\n"
    "    z.writestr(info, data)\n"
    "with zipfile.ZipFile(path, 'w') as z:\n"
    "    add(z, 'docs/', b'', 0o40755)\n"
    "    add(z, 'docs/readme.txt', b'hello, world', 0o100644)\n"
    "    add(z, 'run.sh', b'#!/bin/sh\\necho stored bytes\\n', 0o100755, stored=True)\n";

TEST(Orv7zTest, ListShowsSizeTimeAttributesAndNameWithTotals) {
  TempDir dir;
  MakeZip(dir / "a.zip", kZipScript);
  const ProgramRun zip = RunTool({"list", (dir / "a.zip").string()});
  EXPECT_EQ(zip.status, 0) << zip.err;
  EXPECT_EQ(zip.err, "");
  EXPECT_EQ(zip.out,
            "        Size  Modified (UTC)       Attributes  Name\n"
            "------------  -------------------  ----------  ----\n"
            "           0  2021-03-04 05:06:07  drwxr-xr-x  docs/\n"
            "          12  2021-03-04 05:06:07  -rw-r--r--  docs/readme.txt\n"
            "          28  2021-03-04 05:06:07  -rwxr-xr-x  run.sh\n"
            "------------                                   -------\n"
            "          40                                   3 items\n");

  // xz and gzip: one item, named as unxz and gunzip name the output.
  const std::vector<uint8_t> data = MakeTestData(54321, 9);
  MakeSingleItemArchives(dir.path(), "notes.txt", data);
  const ProgramRun xz = RunTool({"list", (dir / "notes.txt.xz").string()});
  EXPECT_EQ(xz.status, 0) << xz.err;
  EXPECT_NE(xz.out.find("\n       54321  -                    -           notes.txt\n"),
            std::string::npos)
      << xz.out;
  EXPECT_NE(xz.out.find("\n       54321                                   1 item\n"),
            std::string::npos)
      << xz.out;
  // gzip keeps the file's modification time, which list shows in UTC.
  ASSERT_EQ(RunCommand("touch -d '2020-09-13 12:26:40 UTC' " + Q(dir / "notes.txt") +
                       " && gzip -c " + Q(dir / "notes.txt") + " > " + Q(dir / "dated.gz")),
            0);
  const ProgramRun gz = RunTool({"list", (dir / "dated.gz").string()});
  EXPECT_EQ(gz.status, 0) << gz.err;
  EXPECT_NE(gz.out.find("  2020-09-13 12:26:40  -           dated\n"), std::string::npos) << gz.out;
}

TEST(Orv7zTest, TestChecksEveryItemAndWritesNothing) {
  TempDir dir;
  MakeZip(dir / "good.zip", kZipScript);
  // The stored file's bytes changed: its CRC no longer matches.
  std::vector<uint8_t> zip = ReadFileBytes(dir / "good.zip");
  const std::string text = Text(zip);
  const size_t stored = text.find("echo stored bytes");
  ASSERT_NE(stored, std::string::npos);
  zip[stored] = 'E';
  WriteFileBytes(dir / "bad.zip", zip);
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(70000, 2));
  std::vector<uint8_t> gz = ReadFileBytes(dir / "data.gz");
  gz[gz.size() - 8] ^= 0x55;  // the trailer's CRC-32
  WriteFileBytes(dir / "bad.gz", gz);

  const struct {
    std::string archive;
    int status;
    std::string out;
  } cases[] = {
      {"good.zip", 0, "OK       docs/\nOK       docs/readme.txt\nOK       run.sh\nNo errors in "},
      {"bad.zip", 1,
       "OK       docs/\nOK       docs/readme.txt\nFAILED   run.sh\n         CRC Failed\n"},
      {"data.xz", 0, "OK       data\nNo errors in "},
      {"bad.gz", 1, "FAILED   bad\n         CRC Failed\n"},
  };
  TempDir work;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string path = (dir / c.archive).string();
    const ProgramRun run = RunTool({"test", path}, work.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    if (c.status == 0) {
      EXPECT_EQ(run.out, c.out + path + "\n");
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find("orv7z: " + path + ": 1 of "), std::string::npos) << run.err;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

// x finds the format from the first bytes, whatever the name says, and names the output as unxz
// and gunzip do.
TEST(Orv7zTest, ExtractFindsTheFormatAndNamesTheOutput) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(40000, 6);
  MakeSingleItemArchives(dir.path(), "data", data);
  std::filesystem::remove(dir / "data");
  const std::filesystem::path xz = dir / "data.xz";
  const std::filesystem::path gz = dir / "data.gz";
  MakeZip(dir / "zip.dat", kZipScript);
  std::filesystem::create_directory(dir / "in");
  const struct {
    std::filesystem::path from;  // copied to `as` in the folder "in"
    std::string as;
    std::string output;  // beside it, in "in"
  } cases[] = {
      {xz, "data.xz", "data"},           {xz, "backup.txz", "backup.tar"},
      {gz, "notes.txt.gz", "notes.txt"}, {gz, "other.tgz", "other.tar"},
      {gz, "SHOUT.GZ", "SHOUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.as);
    std::filesystem::copy_file(c.from, dir / "in" / c.as);
    const ProgramRun run = RunTool({"x", (dir / "in" / c.as).string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "in" / c.output) &&
                ReadFileBytes(dir / "in" / c.output) == data);
  }
  // An existing output is kept, as unxz and gunzip keep it without --force.
  const ProgramRun again = RunTool({"x", (dir / "in" / "data.xz").string()});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "orv7z: " + (dir / "in" / "data").string() + ": File exists\n");
  // Into DEST.
  std::filesystem::create_directory(dir / "dest");
  const ProgramRun to_dest = RunTool({"x", xz.string(), (dir / "dest").string()});
  EXPECT_EQ(to_dest.status, 0) << to_dest.err;
  EXPECT_TRUE(ReadFileBytes(dir / "dest" / "data") == data);
  // A gzip file named .xz is gzip, and has no gzip suffix to take a name from.
  std::filesystem::copy_file(gz, dir / "mislabelled.xz");
  const ProgramRun mislabelled = RunTool({"x", (dir / "mislabelled.xz").string()});
  EXPECT_EQ(mislabelled.status, 2);
  EXPECT_NE(mislabelled.err.find("no .gz suffix"), std::string::npos) << mislabelled.err;
  // A zip file, whatever its name, into DEST, or the working folder.
  const ProgramRun zip = RunTool({"x", (dir / "zip.dat").string(), (dir / "unzipped").string()});
  EXPECT_EQ(zip.status, 0) << zip.out << zip.err;
  EXPECT_EQ(Text(ReadFileBytes(dir / "unzipped" / "docs" / "readme.txt")), "hello, world");
  TempDir work;
  const ProgramRun here = RunTool({"x", (dir / "zip.dat").string()}, work.path());
  EXPECT_EQ(here.status, 0) << here.out << here.err;
  EXPECT_TRUE(std::filesystem::exists(work / "run.sh"));
  // Bytes of no known format.
  WriteFileBytes(dir / "noise.gz", MakeTestData(300, 1, /*compressible=*/false));
  const ProgramRun noise = RunTool({"x", (dir / "noise.gz").string()});
  EXPECT_EQ(noise.status, 1);
  EXPECT_EQ(noise.err,
            "orv7z: " + (dir / "noise.gz").string() + ": not an xz, gzip or zip archive\n");
}

TEST(Orv7zTest, HelpShowsAnExamplePerModeAndDoubleDashEndsTheOptions) {
  const ProgramRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* mode : {"x", "list", "test", "memory", "file", "xz", "folder"}) {
    EXPECT_NE(help.out.find(std::string("Example: orv7z ") + mode + " "), std::string::npos)
        << mode;
  }
  EXPECT_NE(help.out.find("  --             ends the options"), std::string::npos);

  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(1000, 3);
  MakeSingleItemArchives(dir.path(), "-data", data);
  std::filesystem::remove(dir / "-data");
  // After --, "-data.xz" is a file's name, not an option.
  const ProgramRun run = RunTool({"-q", "--", "x", "-data.xz"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFileBytes(dir / "-data") == data);
  std::filesystem::remove(dir / "-data");
  const ProgramRun unknown = RunTool({"x", "-data.xz"}, dir.path());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("orv7z: unknown option '-data.xz'"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "-data"));
}

}  // namespace

// x as gunzip users type it: several archives, -c to standard output, -k (the archive is kept
// anyway), and a last operand that is DEST only when it cannot be an archive.
TEST(Orv7zTest, XTakesSeveralArchivesAndGunzipsOptions) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(30000, 31);
  MakeSingleItemArchives(dir.path(), "a", data);
  std::filesystem::copy_file(dir / "a.gz", dir / "b.gz");
  std::filesystem::remove(dir / "a");
  MakeZip(dir / "z.zip", "zipfile.ZipFile(path, 'w').writestr('inner.txt', b'inside')");
  const std::string a = (dir / "a.gz").string();
  const std::string b = (dir / "b.gz").string();
  const std::string missing = (dir / "missing.gz").string();
  const std::string zip = (dir / "z.zip").string();
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
    std::vector<std::string> made;  // files that the run makes in the folder
    bool data_out;
  } cases[] = {
      {{"x", a, b}, 0, "", {"a", "b"}, false},
      {{"x", a, missing}, 2, "orv7z: " + missing + ": No such file or directory\n", {"a"}, false},
      {{"x", "-kc", a}, 0, "", {}, true},
      {{"x", "--stdout", "--keep", a, b}, 0, "", {}, true},
      {{"x", zip, (dir / "new").string()}, 0, "", {"new"}, false},
      {{"x", "-c", zip},
       2,
       "orv7z: " + zip +
           ": the items of a zip file cannot go to standard output\n"
           "Try 'orv7z --help'.\n",
       {},
       false},
      {{"memory", "-f", "gzip", a, "-"},
       2,
       "orv7z: -c, -f and -k are options of x\nTry 'orv7z --help'.\n",
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    std::string expected_out;
    if (c.data_out) {
      for (const std::string& argument : c.arguments) {
        if (argument.ends_with(".gz"))
          expected_out += Text(data);  // one copy per archive
      }
    }
    EXPECT_TRUE(run.out == expected_out) << run.out.size();
    for (const std::string name : {"a", "b", "missing.gz", "new"}) {
      const bool made = std::find(c.made.begin(), c.made.end(), name) != c.made.end();
      EXPECT_EQ(std::filesystem::exists(dir / name), made) << name;
      std::filesystem::remove_all(dir / name);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "a.gz"));
  }
}
