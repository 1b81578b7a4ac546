// The file run through the real archive module: xz, gzip and zip archives made by the real
// tools, decompressed to an output file or under its folder.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

using Orv7ZiplibIntf::CompressionType;
using Orv7ZiplibIntf::UncompressUsing7ZToFile;

// Drives the file run from archives made on the spot by xz, gzip, pigz and MakeZip to the files it
// leaves on disk. A test builds its input in the fixture's temporary folder, turns the paths into
// WCHAR text, calls UncompressUsing7ZToFile or UncompressXZ, mostly inside Capture, and then
// compares result code, printed text and files. The parameterized suites run one body over a table
// of formats or of damages. A test that changes the working directory has to do so through
// EnterDirectory, because TearDown compares the directory with the one recorded there.
class FileRunTest : public RunTest {
 protected:
  // Writes `data` to `name` in the temporary folder and compresses it with `command` ("xz -k",
  // "gzip -k"), which leaves the archive beside it.
  fs::path Compressed(const std::string& name, const std::vector<uint8_t>& data,
                      const std::string& command, const std::string& suffix) {
    const fs::path plain = temp_ / name;
    testsupport::WriteFileBytes(plain, data);
    RunShell(command + " " + testsupport::ShellQuote(plain.string()));
    // The suffix is appended to the path's text because the tools add theirs to the full name:
    // data.bin gives data.bin.xz, not data.xz.
    return plain.string() + suffix;
  }

  // Long enough for the xzblocks case to need several blocks: at 65536 bytes a block, 300000 bytes
  // make four full blocks and one of 37856.
  std::vector<uint8_t> data_ = testsupport::MakeTestData(300000, 7);
};

// One row of the format table. The command has to keep its option for leaving the input in place,
// and the suffix has to be the one that this command appends, or Compressed returns a path that
// does not exist.
struct FormatCase {
  const char* name;
  CompressionType type;
  const char* command;
  const char* suffix;
};

class FileRunFormatTest : public FileRunTest, public testing::WithParamInterface<FormatCase> {};

// The output file's name differs from the input's, so a file written under the name data.bin,
// which gzip stores in its header, would be noticed.
TEST_P(FileRunFormatTest, DecompressesToTheOutputFile) {
  const FormatCase& c = GetParam();
  const fs::path archive = Compressed("data.bin", data_, c.command, c.suffix);
  const fs::path output = temp_ / "out" / "result.bin";
  fs::create_directory(temp_ / "out");
  // The run takes the output path as a pointer to non-const text, so it needs a named string that
  // outlives the call. The archive path can be a temporary, which lives until the end of the call
  // expression.
  std::basic_string<WCHAR> output_text = Wide(output);
  const Outcome outcome = Capture(
      [&] { return UncompressUsing7ZToFile(Wide(archive).c_str(), c.type, output_text.data()); });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(testsupport::ReadFileBytes(output), data_);
  // One entry means that the run left nothing beside result.bin, neither a second file nor a
  // folder.
  EXPECT_EQ(ReadTree(temp_ / "out").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FileRunFormatTest,
    testing::Values(FormatCase{"xz", Orv7ZiplibIntf::CompressionTypeXz, "xz -k -T1", ".xz"},
                    FormatCase{"xzblocks", Orv7ZiplibIntf::CompressionTypeXz,
                               "xz -k -T4 --block-size=65536", ".xz"},
                    FormatCase{"gzip", Orv7ZiplibIntf::CompressionTypeGzip, "gzip -k", ".gz"},
                    FormatCase{"pigz", Orv7ZiplibIntf::CompressionTypeGzip, "pigz -k -p 4", ".gz"}),
    [](const testing::TestParamInfo<FormatCase>& param_info) {
      // GoogleTest appends this name to the test's, as in
      // Formats/FileRunFormatTest.DecompressesToTheOutputFile/xzblocks. Names must be unique
      // within the table and hold just letters, digits and underscores.
      return std::string(param_info.param.name);
    });

TEST_F(FileRunTest, UncompressXzWritesTheFileAndGzipKeepsItsTime) {
  const fs::path xz_archive = Compressed("a.bin", data_, "xz -k", ".xz");
  std::basic_string<WCHAR> output = Wide(temp_ / "from-xz.bin");
  EXPECT_EQ(Capture([&] { return UncompressXZ(Wide(xz_archive).c_str(), output.data()); }).result,
            0);
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "from-xz.bin"), data_);

  // gzip records the input's modification time; the output gets it back.
  const fs::path plain = temp_ / "dated.bin";
  testsupport::WriteFileBytes(plain, data_);
  // The time is set before compressing because gzip copies it into the header. Without -k gzip
  // removes dated.bin, so the time checked below can come only from the archive.
  RunShell("touch -d '2021-03-04 05:06:07 UTC' " + testsupport::ShellQuote(plain.string()) +
           " && gzip " + testsupport::ShellQuote(plain.string()));
  std::basic_string<WCHAR> dated_output = Wide(temp_ / "dated.out");
  EXPECT_EQ(UncompressUsing7ZToFile(Wide(temp_ / "dated.bin.gz").c_str(),
                                    Orv7ZiplibIntf::CompressionTypeGzip, dated_output.data()),
            0);
  struct stat status;
  ASSERT_EQ(stat((temp_ / "dated.out").string().c_str(), &status), 0);
  // Midnight UTC of 2021-03-04 is 1614816000, and 05:06:07 adds 18367 seconds. The gzip header
  // holds whole seconds, so the comparison can be exact.
  EXPECT_EQ(status.st_mtime, 1614834367);
}

// One row of the damage table: how the archive is made, how its bytes are spoiled, and the exact
// text that the run must print, without a newline at the end.
struct DamageCase {
  const char* name;
  const char* command;
  const char* suffix;
  CompressionType type;
  // Applied to the archive's bytes.
  void (*damage)(std::vector<uint8_t>* bytes);
  const char* printed;
};

class DamagedStreamTest : public FileRunTest, public testing::WithParamInterface<DamageCase> {};

// The damages leave the start of the archive alone, so it still opens and the failure comes while
// the item is extracted. That is why a message is printed and an output file exists, unlike in
// FailuresBeforeExtraction.
TEST_P(DamagedStreamTest, FailedItemFailsTheRunAndKeepsItsFile) {
  const DamageCase& c = GetParam();
  const fs::path archive = Compressed("damaged.bin", data_, c.command, c.suffix);
  auto bytes = testsupport::ReadFileBytes(archive);
  c.damage(&bytes);
  // The spoiled bytes replace the good archive under the same name.
  testsupport::WriteFileBytes(archive, bytes);
  std::basic_string<WCHAR> output = Wide(temp_ / "damaged.out");
  const Outcome outcome = Capture(
      [&] { return UncompressUsing7ZToFile(Wide(archive).c_str(), c.type, output.data()); });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, c.printed);
  // What was decoded before the failure stays.
  EXPECT_TRUE(fs::exists(temp_ / "damaged.out"));
}

// Keeps the header and the first half of the compressed data, so decoding starts and then runs out
// of input.
void Truncate(std::vector<uint8_t>* bytes) {
  bytes->resize(bytes->size() / 2);
}
// A gzip file ends with four bytes of CRC-32 and four of size. Cutting three leaves the compressed
// data and the CRC whole and one byte of the size, so the case covers a cut within the trailer
// alone.
void CutLastThree(std::vector<uint8_t>* bytes) {
  bytes->resize(bytes->size() - 3);
}
// Adds eight bytes behind a complete stream. The payload itself is intact, yet the run still has
// to report failure.
void AppendGarbage(std::vector<uint8_t>* bytes) {
  for (char c : std::string("garbage\n"))
    bytes->push_back(static_cast<uint8_t>(c));
}
// gzip: the CRC-32 of the trailer; xz: the stream footer.
void FlipEighthFromEnd(std::vector<uint8_t>* bytes) {
  (*bytes)[bytes->size() - 8] ^= 0xFF;
}
// The xz footer is 12 bytes long and begins with its own CRC-32, so the tenth byte from the end is
// the third byte of that CRC. The compressed data before it stays correct.
void FlipTenthFromEnd(std::vector<uint8_t>* bytes) {
  (*bytes)[bytes->size() - 10] ^= 0xFF;
}

// Truncate and AppendGarbage serve both formats and expect the same text for both, while a wrong
// checksum reads "CRC Failed" for the gzip trailer and "Data Error" for the xz footer.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedStreamTest,
    testing::Values(
        DamageCase{"gzip_crc", "gzip -k", ".gz", Orv7ZiplibIntf::CompressionTypeGzip,
                   FlipEighthFromEnd, "  :  Error : CRC Failed"},
        DamageCase{"gzip_truncated", "gzip -k", ".gz", Orv7ZiplibIntf::CompressionTypeGzip,
                   Truncate, "  :  Error : Unexpected end of data"},
        DamageCase{"gzip_no_size", "gzip -k", ".gz", Orv7ZiplibIntf::CompressionTypeGzip,
                   CutLastThree, "  :  Error : Unexpected end of data"},
        DamageCase{"gzip_trailing", "gzip -k", ".gz", Orv7ZiplibIntf::CompressionTypeGzip,
                   AppendGarbage,
                   "  :  Error : There are some data after the end of the payload data"},
        DamageCase{"xz_footer", "xz -k", ".xz", Orv7ZiplibIntf::CompressionTypeXz, FlipTenthFromEnd,
                   "  :  Error : Data Error"},
        DamageCase{"xz_truncated", "xz -k", ".xz", Orv7ZiplibIntf::CompressionTypeXz, Truncate,
                   "  :  Error : Unexpected end of data"},
        DamageCase{"xz_trailing", "xz -k", ".xz", Orv7ZiplibIntf::CompressionTypeXz, AppendGarbage,
                   "  :  Error : There are some data after the end of the payload data"}),
    [](const testing::TestParamInfo<DamageCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(FileRunTest, ZipItemsLandUnderTheOutputFilesFolder) {
  const fs::path zip = temp_ / "tree.zip";
  // The entry "sub/" is a folder of its own, whereas deep and deep/er have no entries, so the run
  // has to create them from the path of c.txt.
  MakeZip(zip, {{.name = "a.txt", .data = "alpha"},
                {.name = "sub/"},
                {.name = "sub/b.txt", .data = "beta"},
                {.name = "deep/er/c.txt", .data = "gamma", .stored = true}});
  // The folder does not exist yet: it is made, and the items land under it, not under the
  // host's working directory. The output file's name serves no item here.
  std::basic_string<WCHAR> output = Wide(temp_ / "new" / "x.bin");
  const Outcome outcome = Capture([&] {
    return UncompressUsing7ZToFile(Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip,
                                   output.data());
  });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  // The comparison covers the whole tree, so an x.bin made in addition to the items would fail it
  // too.
  const std::map<std::string, std::string> expected = {
      {"a.txt", "alpha"}, {"sub", "<dir>"},     {"sub/b.txt", "beta"},
      {"deep", "<dir>"},  {"deep/er", "<dir>"}, {"deep/er/c.txt", "gamma"}};
  EXPECT_EQ(ReadTree(temp_ / "new"), expected);
}

TEST_F(FileRunTest, RelativeOutputPathIsResolvedOnce) {
  const fs::path archive = Compressed("r.bin", data_, "xz -k", ".xz");
  // Relative paths now start at the temporary folder, and TearDown will expect to find the process
  // still there.
  EnterDirectory(temp_.path());
  std::basic_string<WCHAR> output = OLESTR("rel/dir/result.bin");
  EXPECT_EQ(UncompressXZ(Wide(archive).c_str(), output.data()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "rel" / "dir" / "result.bin"), data_);
  // Had the relative path been applied a second time from inside rel/dir, the output would be at
  // rel/dir/rel/dir/result.bin.
  EXPECT_FALSE(fs::exists(temp_ / "rel" / "dir" / "rel"));

  // A bare name lands in the working directory.
  std::basic_string<WCHAR> bare = OLESTR("bare.bin");
  EXPECT_EQ(UncompressXZ(Wide(archive).c_str(), bare.data()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "bare.bin"), data_);
}

TEST_F(FileRunTest, ExistingAndReadOnlyOutputFilesAreReplaced) {
  const fs::path archive = Compressed("ro.bin", data_, "xz -k", ".xz");
  const fs::path output = temp_ / "ro.out";
  testsupport::WriteFileText(output, "old contents that are longer than nothing");
  // This call replaces the whole mode, leaving 0400 with no write bit. It comes after the write
  // because an ordinary user could not write the file any more.
  fs::permissions(output, fs::perms::owner_read);
  std::basic_string<WCHAR> output_text = Wide(output);
  EXPECT_EQ(UncompressXZ(Wide(archive).c_str(), output_text.data()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(output), data_);
}

TEST_F(FileRunTest, FailuresBeforeExtraction) {
  const fs::path archive = Compressed("f.bin", data_, "xz -k", ".xz");
  testsupport::WriteFileText(temp_ / "not-an-archive.xz", "plain text, no xz stream here");
  std::basic_string<WCHAR> output = Wide(temp_ / "never.bin");
  struct Case {
    const char* what;
    std::basic_string<WCHAR> archive;
    CompressionType type;
    int result;
  };
  // The last two rows expect 0 although nothing is extracted: a type that the run does not know is
  // not reported as a failure, so a result of 0 alone does not prove that an output file exists.
  const Case cases[] = {
      {"missing archive", Wide(temp_ / "missing.xz"), Orv7ZiplibIntf::CompressionTypeXz, 1},
      {"not of the format", Wide(temp_ / "not-an-archive.xz"), Orv7ZiplibIntf::CompressionTypeXz,
       1},
      {"xz read as zip", Wide(archive), Orv7ZiplibIntf::CompressionTypeZip, 1},
      {"folder as archive", Wide(temp_.path()), Orv7ZiplibIntf::CompressionTypeXz, 1},
      {"unknown type", Wide(archive), static_cast<CompressionType>(4), 0},
      {"type 0", Wide(archive), static_cast<CompressionType>(0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome =
        Capture([&] { return UncompressUsing7ZToFile(c.archive.c_str(), c.type, output.data()); });
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.printed, "");
    // The cases share one output path, which works because none of them may create it.
    EXPECT_FALSE(fs::exists(temp_ / "never.bin"));
  }
  EXPECT_EQ(UncompressXZ(nullptr, output.data()), 1);
  EXPECT_EQ(OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf(), 1);
}

TEST_F(FileRunTest, NullOutputPathExtractsNothing) {
  const fs::path zip = temp_ / "n.zip";
  MakeZip(zip, {{.name = "stray.txt", .data = "x"}});
  // An empty folder becomes the working directory, with the zip outside it, so a stray.txt
  // extracted to a relative path would show up in the check below.
  fs::create_directory(temp_ / "cwd");
  EnterDirectory(temp_ / "cwd");
  const Outcome outcome = Capture([&] {
    return UncompressUsing7ZToFile(Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip, nullptr);
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_TRUE(fs::is_empty(temp_ / "cwd"));
}

TEST_F(FileRunTest, OutputPathThatIsAFolder) {
  const fs::path archive = Compressed("d.bin", data_, "xz -k", ".xz");
  fs::create_directory(temp_ / "taken");
  std::basic_string<WCHAR> output = Wide(temp_ / "taken");
  const Outcome outcome =
      Capture([&] { return UncompressXZ(Wide(archive).c_str(), output.data()); });
  EXPECT_EQ(outcome.result, 1);
  // The message has no separator between its text and the path.
  EXPECT_EQ(outcome.printed, "Error: Can not delete output file" + (temp_ / "taken").string());
  // The folder is empty, so a delete that also accepts folders would have removed it.
  EXPECT_TRUE(fs::is_directory(temp_ / "taken"));
}

TEST_F(FileRunTest, MessagesShowTheOutputPathAsTheHostWroteIt) {
  // The run opens the resolved path, but a message names the file as the host did.
  const fs::path archive = Compressed("m.bin", data_, "xz -k", ".xz");
  fs::create_directories(temp_ / "sub" / "taken");
  EnterDirectory(temp_.path());
  // Three spellings of one existing folder: plain, with a backslash, and with dot segments. Each
  // must be found to be that folder, yet appear in the message unchanged.
  for (const char* text : {"sub/taken", "sub\\taken", "./sub/../sub/taken"}) {
    SCOPED_TRACE(text);
    std::basic_string<WCHAR> output = testsupport::Utf16(text);
    const Outcome outcome =
        Capture([&] { return UncompressXZ(Wide(archive).c_str(), output.data()); });
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, std::string("Error: Can not delete output file") + text);
    EXPECT_TRUE(fs::is_directory(temp_ / "sub" / "taken"));
  }
}

TEST_F(FileRunTest, RefusalsOfAnUnprivilegedHost) {
  const fs::path archive = Compressed("u.bin", data_, "xz -k", ".xz");
  fs::create_directory(temp_ / "locked");
  fs::create_directory(temp_ / "shut");
  testsupport::WriteFileText(temp_ / "locked" / "kept.bin", "kept");
  // The unprivileged user has to be able to enter the temporary folder and create files in it, so
  // that the refusals below come from the narrower modes set next.
  fs::permissions(temp_.path(), fs::perms::all);
  fs::permissions(archive, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Mode 0755: others may enter and list the folder but cannot create or delete files in it. The
  // folder "shut" gets 0700 and cannot even be entered.
  fs::permissions(temp_ / "locked", fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  fs::permissions(temp_ / "shut", fs::perms::owner_all);
  const fs::path secret = temp_ / "secret.xz";
  // A copy is made unreadable because the other steps still need to read the archive itself.
  fs::copy_file(archive, secret);
  fs::permissions(secret, fs::perms::owner_read);
  const std::string archive_text = archive.string();
  const std::string temp_text = temp_.path().string();
  // Each check returns a number of its own, so a status other than 0 tells which step went wrong:
  // 2, for example, means that the message for new.bin differed.
  const int status = testsupport::RunUnprivileged([&] {
    const fs::path temp = temp_text;
    // A file that cannot be written in a folder that cannot be written.
    std::basic_string<WCHAR> new_file = Wide(temp / "locked" / "new.bin");
    Outcome outcome = Capture(
        [&] { return UncompressXZ(Wide(fs::path(archive_text)).c_str(), new_file.data()); });
    if (outcome.result != 1)
      return 1;
    if (outcome.printed !=
        "Error: Can not open output file" + (temp / "locked" / "new.bin").string()) {
      return 2;
    }
    // An existing file there cannot be deleted.
    std::basic_string<WCHAR> kept = Wide(temp / "locked" / "kept.bin");
    outcome =
        Capture([&] { return UncompressXZ(Wide(fs::path(archive_text)).c_str(), kept.data()); });
    if (outcome.result != 1)
      return 3;
    if (outcome.printed !=
        "Error: Can not delete output file" + (temp / "locked" / "kept.bin").string()) {
      return 4;
    }
    // An archive that cannot be read, and an output folder that cannot be entered.
    std::basic_string<WCHAR> anywhere = Wide(temp / "anywhere.bin");
    // The output path lies in a folder open to everyone, so the unreadable archive is what must
    // stop this run.
    if (UncompressXZ(Wide(temp / "secret.xz").c_str(), anywhere.data()) != 1)
      return 5;
    std::basic_string<WCHAR> inside_shut = Wide(temp / "shut" / "x.bin");
    outcome = Capture(
        [&] { return UncompressXZ(Wide(fs::path(archive_text)).c_str(), inside_shut.data()); });
    // Unlike the two refusals in "locked", this one must print nothing.
    if (outcome.result != 1 || !outcome.printed.empty())
      return 6;
    // Status 7 means that the run over the unreadable archive left an output file behind.
    return fs::exists(temp / "anywhere.bin") ? 7 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "locked" / "kept.bin"),
            std::vector<uint8_t>({'k', 'e', 'p', 't'}));
}

}  // namespace
}  // namespace fileruns
