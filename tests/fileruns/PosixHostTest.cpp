// File runs of a Linux host in surroundings that Windows does not have: a working directory
// whose name is not UTF-8, a FIFO given as the archive, and a working directory that has been
// removed.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

class PosixHostTest : public RunTest {
 protected:
  fs::path Xz(const std::string& name) {
    const fs::path plain = temp_ / name;
    testsupport::WriteFileBytes(plain, data_);
    RunShell("xz -k " + testsupport::ShellQuote(plain.string()));
    return plain.string() + ".xz";
  }

  std::vector<uint8_t> data_ = testsupport::MakeTestData(100000, 3);
};

// The folder's name has bytes that are no UTF-8: relative output paths must land in it, not in
// a folder with a similar name.
TEST_F(PosixHostTest, WorkingDirectoryWhoseNameIsNotUtf8) {
  const fs::path archive = Xz("data.bin");
  const fs::path zip = temp_ / "tree.zip";
  MakeZip(zip, {{.name = "a.txt", .data = "alpha"}, {.name = "sub/b.txt", .data = "beta"}});
  const fs::path folder = temp_ / "caf\xE9-\xFF";
  fs::create_directory(folder);
  EnterDirectory(folder);

  std::basic_string<WCHAR> bare = OLESTR("out.bin");
  EXPECT_EQ(UncompressXZ(Wide(archive).c_str(), bare.data()), 0);
  std::basic_string<WCHAR> nested = OLESTR("rel/zip/x.bin");
  const Outcome outcome = Capture([&] {
    return Orv7ZiplibIntf::UncompressUsing7ZToFile(
        Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip, nested.data());
  });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");

  EXPECT_EQ(testsupport::ReadFileBytes(folder / "out.bin"), data_);
  const std::map<std::string, std::string> expected = {
      {"a.txt", "alpha"}, {"sub", "<dir>"}, {"sub/b.txt", "beta"}};
  EXPECT_EQ(ReadTree(folder / "rel" / "zip"), expected);
  // Nothing landed beside the folder.
  size_t entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 4u) << "data.bin, data.bin.xz, tree.zip and the folder";
}

// No writer ever opens the FIFO: a run that waited for one would never end. It is no file that
// an archive can be read from, so the run fails.
TEST_F(PosixHostTest, FifoAsTheArchiveFailsTheRunWithoutWaiting) {
  const fs::path fifo = temp_ / "pipe.xz";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::basic_string<WCHAR> output = Wide(temp_ / "out.bin");
  const Outcome outcome = Capture([&] { return UncompressXZ(Wide(fifo).c_str(), output.data()); });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_FALSE(fs::exists(temp_ / "out.bin"));
}

// The host's working directory was removed: the run with absolute paths works, and the host is
// back in that very folder afterwards.
TEST_F(PosixHostTest, RemovedWorkingDirectory) {
  const fs::path archive = Xz("data.bin");
  const fs::path doomed = temp_ / "doomed";
  fs::create_directory(doomed);
  EnterDirectory(doomed);
  struct stat before;
  ASSERT_EQ(stat(".", &before), 0);
  fs::remove(doomed);

  std::basic_string<WCHAR> output = Wide(temp_ / "out" / "result.bin");
  const Outcome outcome =
      Capture([&] { return UncompressXZ(Wide(archive).c_str(), output.data()); });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "out" / "result.bin"), data_);

  struct stat after;
  ASSERT_EQ(stat(".", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the host did not get its folder back";
  EXPECT_EQ(after.st_dev, before.st_dev);
  EnterDirectory(temp_.path());  // The folder that the checks after the test can read.
}

}  // namespace
}  // namespace fileruns
