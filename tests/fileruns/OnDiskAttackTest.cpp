// What stands on disk before a run cannot redirect it (Linux's kinds of entries): links under
// wildcard names, FIFOs, sockets and device nodes at item paths, and the host's own output name,
// which is followed as a shell redirection would. OnDiskTest.cpp holds what every system has.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"
#include "OutputFolderTest.h"

namespace fileruns {
namespace {

using Tree = std::map<std::string, std::string>;

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class OnDiskAttackTest : public OutputFolderTest {
 protected:
  void SetUp() override {
    OutputFolderTest::SetUp();
    testsupport::WriteFileText(outside_ / "target.txt", "precious");
  }

  Outcome XzToFile(const fs::path& output) {
    testsupport::WriteFileText(temp_ / "data.txt", "decompressed");
    RunShell("xz -kf " + testsupport::ShellQuote((temp_ / "data.txt").string()));
    std::basic_string<WCHAR> output_text = Wide(output);
    return Capture(
        [&] { return UncompressXZ(Wide(temp_ / "data.txt.xz").c_str(), output_text.data()); });
  }

  std::string Message(const char* text, const std::string& item) {
    return std::string("Error: ") + text + out_.string() + "\\" + item;
  }
};

TEST_F(OnDiskAttackTest, LinksUnderWildcardNamesAreReplacedNotFollowed) {
  fs::create_symlink("../outside/target.txt", out_ / "a*b.txt");
  fs::create_symlink("../outside/created.txt", out_ / "q?.txt");
  fs::create_directories(out_ / "d*");
  fs::create_symlink("../../outside/target.txt", out_ / "d*" / "[x].txt");
  const Outcome outcome = ExtractInto({{.name = "a*b.txt", .data = "one"},
                                       {.name = "q?.txt", .data = "two"},
                                       {.name = "d*/[x].txt", .data = "three"}});
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(
      ReadTree(out_),
      Tree({{"a*b.txt", "one"}, {"q?.txt", "two"}, {"d*", "<dir>"}, {"d*/[x].txt", "three"}}));
  EXPECT_EQ(ReadTree(outside_), Tree({{"target.txt", "precious"}}));
}

// Makes a FIFO, a socket or a device node at `path`.
using Maker = void (*)(const fs::path& path);

void MakeFifo(const fs::path& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
}

void MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
}

// A node like /dev/null (character device 1, 3); only root may make one.
void MakeDevice(const fs::path& path) {
  ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
}

TEST_F(OnDiskAttackTest, FifoSocketOrDeviceAtAnItemPathFailsTheItem) {
  struct Case {
    const char* name;
    Maker make;
    bool needs_root;
  };
  const Case cases[] = {
      {"fifo", MakeFifo, false}, {"socket", MakeSocket, false}, {"device", MakeDevice, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0)
      continue;
    const fs::path node = out_ / c.name;
    c.make(node);
    struct stat before;
    ASSERT_EQ(lstat(node.c_str(), &before), 0);
    const Outcome outcome = ExtractInto({{.name = c.name, .data = "x"}});
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, Message("Can not delete output file", c.name));
    struct stat after;
    ASSERT_EQ(lstat(node.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

TEST_F(OnDiskAttackTest, TheHostsOutputNameIsFollowedAndWrittenThrough) {
  // A link that the host names is followed, as a shell redirection would follow it.
  fs::create_symlink("../outside/target.txt", out_ / "via-link.bin");
  Outcome outcome = XzToFile(out_ / "via-link.bin");
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_TRUE(fs::is_symlink(out_ / "via-link.bin"));
  EXPECT_EQ(ReadText(outside_ / "target.txt"), "decompressed");

  // A device there is written to, never replaced.
  if (geteuid() == 0) {
    const fs::path node = out_ / "null-device";
    MakeDevice(node);
    outcome = XzToFile(node);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.printed, "");
    struct stat status;
    ASSERT_EQ(lstat(node.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
}

}  // namespace
}  // namespace fileruns
