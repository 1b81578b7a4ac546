// Races with another process, made deterministic: this program's own unlink, unlinkat and
// futimens stand in front of the C library's (the platform layer resolves them here), and run
// the other process's step once, right after the real call.
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"
#include "OutputFolderTest.h"

namespace {

// The step of the other process, run once after the next successful call of its kind (for
// unlink, one whose name ends in unlink_suffix: the test's own helpers remove files too).
std::function<void()> after_unlink;
std::function<void()> after_futimens;
const char* unlink_suffix = "f.txt";

void RunOnce(std::function<void()>* step) {
  if (*step) {
    const std::function<void()> run = std::move(*step);
    *step = nullptr;
    run();
  }
}

void AfterUnlink(const char* path) {
  if (std::string(path).ends_with(unlink_suffix))
    RunOnce(&after_unlink);
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int unlink(const char* path) {
  static const auto real = Real<int (*)(const char*)>("unlink");
  const int result = real(path);
  if (result == 0)
    AfterUnlink(path);
  return result;
}

extern "C" __attribute__((visibility("default"))) int unlinkat(int folder, const char* path,
                                                               int flags) {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  const int result = real(folder, path, flags);
  if (result == 0)
    AfterUnlink(path);
  return result;
}

extern "C" __attribute__((visibility("default"))) int futimens(int fd,
                                                               const struct timespec times[2]) {
  static const auto real = Real<int (*)(int, const struct timespec*)>("futimens");
  const int result = real(fd, times);
  if (result == 0)
    RunOnce(&after_futimens);
  return result;
}

namespace fileruns {
namespace {

using Tree = std::map<std::string, std::string>;

class RaceTest : public OutputFolderTest {
 protected:
  void SetUp() override {
    OutputFolderTest::SetUp();
    testsupport::WriteFileText(outside_ / "target.txt", "precious");
  }
  void TearDown() override {
    after_unlink = nullptr;
    after_futimens = nullptr;
    OutputFolderTest::TearDown();
  }
};

TEST_F(RaceTest, FolderSwappedForALinkMidRunIsNotFollowed) {
  // The folder is there before the run, so the first item finds it a plain folder; once that
  // item's file is dated, the folder moves outside and a link takes its place, before the next
  // item is made in it.
  fs::create_directory(out_ / "d");
  after_futimens = [this] {
    fs::rename(out_ / "d", outside_ / "moved");
    fs::create_directory_symlink("../outside/moved", out_ / "d");
  };
  const Outcome outcome =
      ExtractInto({{.name = "d/a.txt", .data = "a"}, {.name = "d/b.txt", .data = "b"}});
  EXPECT_FALSE(after_futimens) << "the swap did not happen";
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "Error: Can not open output file" + out_.string() + "\\d/b.txt");
  EXPECT_FALSE(fs::exists(outside_ / "moved" / "b.txt"));
  EXPECT_EQ(ReadTree(outside_),
            Tree({{"target.txt", "precious"}, {"moved", "<dir>"}, {"moved/a.txt", "a"}}));
}

TEST_F(RaceTest, LinkPlantedBetweenRemovalAndCreationIsNotFollowed) {
  testsupport::WriteFileText(out_ / "f.txt", "old");
  after_unlink = [this] { fs::create_symlink("../outside/target.txt", out_ / "f.txt"); };
  const Outcome outcome = ExtractInto({{.name = "f.txt", .data = "new"}});
  EXPECT_FALSE(after_unlink) << "the link was not planted";
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  EXPECT_EQ(ReadTree(out_), Tree({{"f.txt", "new"}}));
  EXPECT_EQ(ReadTree(outside_), Tree({{"target.txt", "precious"}}));
}

TEST_F(RaceTest, AttributesReachTheRunsFileNotAHardLinkSwappedInAtItsName) {
  // Once the item's file is dated, another process keeps that file under a name of its own and
  // puts a hard link of an outside file at the item's name, before the attributes are applied.
  const fs::path outside_file = outside_ / "target.txt";
  const fs::path runs_file = temp_ / "runs-file.txt";
  const auto text = [](const fs::path& path) {
    const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  constexpr auto kWriteBits =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  struct Case {
    const char* name;
    unsigned dos;
    fs::perms outside_mode;
    bool runs_file_writable;
  };
  const Case cases[] = {
      {"plain", 0, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
      {"read-only", 1, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out_ / "f.txt");
    fs::remove(runs_file);
    fs::permissions(outside_file, c.outside_mode);
    after_futimens = [this, &outside_file, &runs_file] {
      fs::create_hard_link(out_ / "f.txt", runs_file);
      fs::create_hard_link(outside_file, out_ / "swap.tmp");
      fs::rename(out_ / "swap.tmp", out_ / "f.txt");
    };
    const Outcome outcome = ExtractInto({{.name = "f.txt", .data = "new", .dos = c.dos}});
    EXPECT_FALSE(after_futimens) << "the swap did not happen";
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.printed, "");
    EXPECT_EQ(fs::status(outside_file).permissions(), c.outside_mode);
    EXPECT_EQ(text(outside_file), "precious");
    EXPECT_EQ(text(runs_file), "new");
    const fs::perms runs_mode = fs::status(runs_file).permissions();
    EXPECT_EQ((runs_mode & kWriteBits) != fs::perms::none, c.runs_file_writable);
    if (c.runs_file_writable) {
      EXPECT_NE(runs_mode & fs::perms::owner_write, fs::perms::none);
    }
  }
  fs::permissions(outside_file, fs::perms::owner_all);
}

}  // namespace
}  // namespace fileruns
