// orv7z when a run is cut short or fails, run as a child process on generated files: signals
// leave no temporary and no partial output under its final name, a full disk has one status in
// every command, existing files stay without -f, a standard output that cannot be restored or
// is closed is never a success, and memory exhaustion is a message and a status.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "tools/Orv7zRun.h"

namespace {

namespace fs = std::filesystem;
using orv7ztest::MakeSingleItemArchives;
using orv7ztest::MakeZip;
using orv7ztest::Q;
using orv7ztest::Text;
using testsupport::MakeTestData;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// How a child orv7z is started: its standard input (a file, or /dev/null), its standard output
// (a descriptor, or /dev/null; -2: closed), TMPDIR, a resource limit, and SIGXFSZ ignored or not.
struct Launch {
  fs::path input;
  int output = -1;
  fs::path temp_folder;
  int resource = -1;
  rlim_t limit = 0;
  bool ignore_file_size_signal = false;
  std::string preload;
};

pid_t Start(const std::vector<std::string>& arguments, const Launch& how) {
  std::vector<std::string> words = {ORV7Z_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0)
    return child;
  const int input = open(how.input.empty() ? "/dev/null" : how.input.c_str(), O_RDONLY);
  const int output = how.output >= 0 ? how.output : open("/dev/null", O_WRONLY);
  dup2(input, STDIN_FILENO);
  if (how.output == -2)
    close(STDOUT_FILENO);
  else
    dup2(output, STDOUT_FILENO);
  // Nothing else of the test's: a pipe's other end kept here would keep its reader alive.
  for (int fd = 3; fd < 1024; ++fd)
    close(fd);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
    signal(signal_number, SIG_DFL);
  if (how.ignore_file_size_signal)
    signal(SIGXFSZ, SIG_IGN);
  if (how.resource >= 0) {
    const rlimit limit = {how.limit, how.limit};
    if (setrlimit(how.resource, &limit) != 0)
      _exit(125);
  }
  if (!how.temp_folder.empty())
    setenv("TMPDIR", how.temp_folder.c_str(), 1);
  if (!how.preload.empty())
    setenv("LD_PRELOAD", how.preload.c_str(), 1);
  execv(argv[0], argv.data());
  _exit(127);
}

// The raw wait status of `child`.
int Wait(pid_t child) {
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

// The exit status of a run to its end; 128 and the signal's number for one that a signal ended.
int RunToEnd(const std::vector<std::string>& arguments, const Launch& how) {
  const int status = Wait(Start(arguments, how));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Blocks until `fd` has something to read (the child has begun writing its data).
void AwaitData(int fd) {
  pollfd entry = {fd, POLLIN, 0};
  ASSERT_EQ(poll(&entry, 1, -1), 1);
}

// A signal while the data goes to a pipe that nobody reads (so the run cannot end first): the
// child ends by that signal and TMPDIR is empty, the spooled standard input included. SIGKILL,
// which nothing can handle, shows that the spool and the output's temporary have no name to
// outlive the run.
TEST(Orv7zSafetyTest, ASignalLeavesNoTemporary) {
  TempDir dir;
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(2 << 20, 3, /*compressible=*/false));
  const struct {
    std::vector<std::string> arguments;
    bool from_standard_input;
    int signal_number;  // SIGPIPE: the reader goes away
  } cases[] = {
      {{"x", "-"}, true, SIGINT},
      {{"x", "-"}, true, SIGTERM},
      {{"file", "gzip", "-", "-"}, true, SIGHUP},
      {{"xz", "-", "-"}, true, SIGPIPE},
      {{"file", "gzip", (dir / "data.gz").string(), "-"}, false, SIGKILL},
      {{"x", "-c", "-"}, true, SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + " " + strsignal(c.signal_number));
    const fs::path temp = dir / "tmp";
    fs::create_directory(temp);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const bool xz = c.arguments[0] == "xz";
    Launch how;
    if (c.from_standard_input)
      how.input = dir / (xz ? "data.xz" : "data.gz");
    how.output = pipe_ends[1];
    how.temp_folder = temp;
    const pid_t child = Start(c.arguments, how);
    close(pipe_ends[1]);
    AwaitData(pipe_ends[0]);
    if (c.signal_number == SIGPIPE)
      close(pipe_ends[0]);
    else
      kill(child, c.signal_number);
    const int status = Wait(child);
    if (c.signal_number != SIGPIPE)
      close(pipe_ends[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(Names(temp), std::vector<std::string>{});
    fs::remove_all(temp);
  }
}

// SIGKILL while an archive is still coming through a pipe, standard input or a named pipe given
// as the archive: its copy so far is in a file without a name, and TMPDIR stays empty; also where
// the file system refuses O_TMPFILE (a stand-in preloaded), by a file unlinked once made. The
// writes block until the child has read most of the first half, so the copy has begun.
TEST(Orv7zSafetyTest, KilledWhileReadingAPipeLeavesNothing) {
  TempDir dir;
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(4 << 20, 5, /*compressible=*/false));
  const std::vector<uint8_t> archive = ReadFileBytes(dir / "data.gz");
  const fs::path fifo = dir / "fifo";
  const struct {
    bool as_argument;
    std::string preload;
  } cases[] = {{false, ""}, {true, ""}, {false, REFUSED_TMPFILE_PATH}};
  for (const auto& c : cases) {
    SCOPED_TRACE((c.as_argument ? "named pipe argument" : "standard input") +
                 (c.preload.empty() ? std::string() : ", O_TMPFILE refused"));
    const fs::path temp = dir / "tmp";
    fs::create_directory(temp);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Launch how;
    how.temp_folder = temp;
    how.preload = c.preload;
    if (!c.as_argument)
      how.input = fifo;
    const pid_t child = Start(c.as_argument ? std::vector<std::string>{"xz", fifo.string(), "-"}
                                            : std::vector<std::string>{"x", "-c", "-"},
                              how);
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    for (size_t sent = 0; sent < archive.size() / 2;) {
      const ssize_t wrote = write(writer, archive.data() + sent, archive.size() / 2 - sent);
      ASSERT_GT(wrote, 0);
      sent += static_cast<size_t>(wrote);
    }
    kill(child, SIGKILL);
    const int status = Wait(child);
    close(writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Names(temp), std::vector<std::string>{});
    fs::remove_all(temp);
    fs::remove(fifo);
  }
}

// Where the file system refuses O_TMPFILE, the unlinked scratch files carry standard input and
// standard output whole.
TEST(Orv7zSafetyTest, WithoutTmpfileStandardStreamsStillPass) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(300000, 12, /*compressible=*/false);
  MakeSingleItemArchives(dir.path(), "data", data);
  const fs::path temp = dir / "tmp";
  fs::create_directory(temp);
  const fs::path out = dir / "out";
  const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Launch how;
  how.input = dir / "data.xz";
  how.output = output;
  how.temp_folder = temp;
  how.preload = REFUSED_TMPFILE_PATH;
  EXPECT_EQ(RunToEnd({"x", "-c", "-"}, how), 0);
  close(output);
  EXPECT_TRUE(ReadFileBytes(out) == data);
  EXPECT_EQ(Names(temp), std::vector<std::string>{});
}

// Cut short while x writes, by SIGXFSZ (a file size limit, as the shell's ulimit -f sets it):
// no partial xz or gzip output under its final name, nor its temporary; of a zip, the items
// finished before stay and the one being written goes.
TEST(Orv7zSafetyTest, XCutShortKeepsNoPartialOutput) {
  TempDir dir;
  const std::vector<uint8_t> big = MakeTestData(1 << 20, 9, /*compressible=*/false);
  MakeSingleItemArchives(dir.path(), "data", big);
  fs::remove(dir / "data");
  MakeZip(dir / "data.zip",
          "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
          "    z.writestr('small.txt', b'finished first')\n"
          "    z.writestr('big.bin', open(sys.argv[0], 'rb').read() * 40 + bytes(range(256)) * "
          "8192)\n");
  const struct {
    const char* archive;
    std::vector<std::string> left;  // what the output folder holds afterwards
  } cases[] = {{"data.gz", {}}, {"data.xz", {}}, {"data.zip", {"small.txt"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const fs::path out = dir / "out";
    fs::create_directory(out);
    Launch how;
    how.resource = RLIMIT_FSIZE;
    how.limit = 256 * 1024;
    const pid_t child = Start({"x", (dir / c.archive).string(), out.string()}, how);
    const int status = Wait(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Names(out), c.left);
    if (!c.left.empty()) {
      EXPECT_EQ(Text(ReadFileBytes(out / "small.txt")), "finished first");
    }
    fs::remove_all(out);
  }
}

// Ctrl-C (SIGINT) during x of a large gzip file, once its output has begun.
TEST(Orv7zSafetyTest, InterruptedXLeavesNoPartialFile) {
  TempDir dir;
  // Several members of zeros: 1 GiB of output from a small file.
  ASSERT_EQ(RunCommand("head -c 268435456 /dev/zero | gzip -1 > " + Q(dir / "part.gz") +
                       " && cat " + Q(dir / "part.gz") + " " + Q(dir / "part.gz") + " " +
                       Q(dir / "part.gz") + " " + Q(dir / "part.gz") + " > " + Q(dir / "big.gz")),
            0);
  fs::remove(dir / "part.gz");
  const pid_t child = Start({"x", (dir / "big.gz").string()}, {});
  // The output's temporary folder beside the archive, once it holds data.
  bool begun = false;
  while (!begun) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      std::error_code error;
      if (entry.path().filename().string().starts_with(".orv7z-") &&
          fs::file_size(entry.path() / "big", error) > 0) {
        begun = true;
      }
    }
    usleep(1000);
  }
  kill(child, SIGINT);
  const int status = Wait(child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal: " << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"big.gz"});
}

// A full disk (writes past a file size limit refused, SIGXFSZ ignored) has status 2 in every
// command, with the output named, never "decompression failed"; x leaves nothing partial.
TEST(Orv7zSafetyTest, AFullDiskHasOneStatusInEveryCommand) {
  TempDir dir;
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(1 << 20, 21, /*compressible=*/false));
  MakeZip(dir / "data.zip",
          "with zipfile.ZipFile(path, 'w') as z:\n"
          "    z.writestr('small.txt', b'fits')\n"
          "    z.write(sys.argv[1][:-4], 'big.bin')\n");
  const std::string gz = (dir / "data.gz").string();
  const std::string xz = (dir / "data.xz").string();
  const std::string zip = (dir / "data.zip").string();
  const fs::path out = dir / "out";
  const std::string to = (out / "data").string();
  const struct {
    std::vector<std::string> arguments;
    bool to_standard_output;
    std::vector<std::string> left;  // what the output folder holds afterwards
  } cases[] = {
      {{"memory", "gzip", gz, to}, false, {"data"}},
      {{"memory", "xz", xz, "-"}, true, {"stdout"}},
      {{"file", "gzip", gz, to}, false, {"data"}},
      {{"file", "gzip", gz, "-"}, true, {"stdout"}},
      {{"xz", xz, to}, false, {"data"}},
      {{"x", gz, out.string()}, false, {}},
      {{"x", "-c", xz}, true, {"stdout"}},
      {{"folder", zip, out.string()}, false, {"big.bin", "small.txt"}},
      {{"x", zip, out.string()}, false, {"small.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    fs::create_directory(out);
    const fs::path err = dir / "err";
    int output = -1;
    if (c.to_standard_output)
      output = open((out / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error of the child: a file beside, which the limit does not reach in time.
    const int saved = dup(STDERR_FILENO);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err_fd, STDERR_FILENO);
    Launch how;
    how.output = output;
    how.temp_folder = out;
    how.resource = RLIMIT_FSIZE;
    how.limit = 256 * 1024;
    how.ignore_file_size_signal = true;
    const int status = RunToEnd(c.arguments, how);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(err_fd);
    if (output >= 0)
      close(output);
    const std::string text = Text(ReadFileBytes(err));
    EXPECT_EQ(status, 2) << text;
    EXPECT_EQ(text.find("decompression failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("extraction failed"), std::string::npos) << text;
    EXPECT_NE(text.find("orv7z: "), std::string::npos) << text;
    EXPECT_EQ(Names(out), c.left);
    fs::remove_all(out);
  }
}

// Standard output closed, or not given back after the library's call (dup2 failing in the
// child): never a success, and no data taken as written.
TEST(Orv7zSafetyTest, AStandardOutputThatCannotBeWrittenIsNoSuccess) {
  TempDir dir;
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(100000, 2));
  const std::string gz = (dir / "data.gz").string();
  const std::vector<std::vector<std::string>> modes = {
      {"memory", "gzip", gz, "-"}, {"file", "gzip", gz, "-"}, {"x", "-c", gz}};
  for (const bool closed : {true, false}) {
    for (const std::vector<std::string>& mode : modes) {
      SCOPED_TRACE(testing::PrintToString(mode) + (closed ? " closed" : " dup2 fails"));
      int pipe_ends[2];
      ASSERT_EQ(pipe(pipe_ends), 0);
      Launch how;
      how.output = closed ? -2 : pipe_ends[1];
      if (!closed)
        how.preload = FAILING_DUP2_PATH;
      const pid_t child = Start(mode, how);
      close(pipe_ends[1]);
      std::string data;
      char chunk[4096];
      for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        data.append(chunk, static_cast<size_t>(got));
      close(pipe_ends[0]);
      const int status = Wait(child);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 2);
      EXPECT_EQ(data, "");
    }
  }
}

// Memory exhaustion (an address space limit on the child): a message and status 3, not an
// abort. The archive is a sparse file that takes no disk, read whole by the memory run.
TEST(Orv7zSafetyTest, MemoryExhaustionIsAMessageAndAStatus) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than the limit allows";
#endif
  TempDir dir;
  const fs::path archive = dir / "huge.gz";
  WriteFileBytes(archive, {0x1F, 0x8B, 8, 0});
  fs::resize_file(archive, 64 << 20);
  const fs::path err = dir / "err";
  const int saved = dup(STDERR_FILENO);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(err_fd, STDERR_FILENO);
  Launch how;
  how.resource = RLIMIT_AS;
  how.limit = 48 << 20;
  const int status = RunToEnd({"memory", "gzip", archive.string(), (dir / "out").string()}, how);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(err_fd);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(Text(ReadFileBytes(err)), "orv7z: out of memory\n");
}

// An address-space limit that the one-thread decoder fits in: the engines take the workers and
// memory that leave room for the host's output block, and the run completes with its bytes.
// The member (192 MiB of data) goes on the parallel inflate where there are cores for it; with
// each worker's heap arena left uncounted, the memory run failed here on 15 cores.
TEST(Orv7zSafetyTest, AnAddressSpaceLimitTheOneThreadPathFitsInIsNoFailure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than the limit allows";
#endif
  TempDir dir;
  WriteFileBytes(dir / "data", MakeTestData(192 << 20, 11));
  ASSERT_EQ(testsupport::RunCommand("gzip -1 -c < " + orv7ztest::Q(dir / "data") + " > " +
                                    orv7ztest::Q(dir / "data.gz")),
            0);
  for (const char* command : {"memory", "file"}) {
    SCOPED_TRACE(command);
    const fs::path out = dir / (std::string("out-") + command);
    Launch how;
    how.resource = RLIMIT_AS;
    how.limit = 1u << 30;
    EXPECT_EQ(RunToEnd({command, "gzip", (dir / "data.gz").string(), out.string()}, how), 0);
    EXPECT_TRUE(ReadFileBytes(out) == ReadFileBytes(dir / "data"));
  }
}

// An existing output file stays unless -f is given, named in the message, for every format;
// a zip whose item is taken extracts nothing.
TEST(Orv7zSafetyTest, XReplacesAFileOnlyWithForce) {
  TempDir dir;
  const std::vector<uint8_t> data = MakeTestData(50000, 6);
  MakeSingleItemArchives(dir.path(), "data", data);
  fs::rename(dir / "data", dir / "original");
  MakeZip(dir / "data.zip",
          "with zipfile.ZipFile(path, 'w') as z:\n"
          "    z.writestr('first.txt', b'first')\n"
          "    z.write(sys.argv[1][:-8] + 'original', 'data')\n");
  for (const char* archive : {"data.gz", "data.xz", "data.zip"}) {
    SCOPED_TRACE(archive);
    const fs::path out = dir / "out";
    fs::create_directory(out);
    WriteFileBytes(out / "data", {'o', 'l', 'd'});
    const std::string path = (dir / archive).string();
    const testsupport::ProgramRun kept = orv7ztest::RunTool({"x", path, out.string()});
    EXPECT_EQ(kept.status, 2);
    EXPECT_EQ(kept.err, "orv7z: " + (out / "data").string() + ": File exists\n");
    EXPECT_EQ(Names(out), std::vector<std::string>{"data"});
    EXPECT_EQ(Text(ReadFileBytes(out / "data")), "old");
    const testsupport::ProgramRun forced = orv7ztest::RunTool({"x", "-f", path, out.string()});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(ReadFileBytes(out / "data") == data);
    fs::remove_all(out);
  }
}

// A failed x of a damaged xz or gzip file leaves nothing beside the archive.
TEST(Orv7zSafetyTest, AFailedXLeavesNothing) {
  TempDir dir;
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(400000, 14, /*compressible=*/false));
  for (const char* archive : {"data.gz", "data.xz"}) {
    SCOPED_TRACE(archive);
    const fs::path out = dir / "out";
    fs::create_directory(out);
    std::vector<uint8_t> bytes = ReadFileBytes(dir / archive);
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(out / archive, bytes);
    const testsupport::ProgramRun run = orv7ztest::RunTool({"x", (out / archive).string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orv7z: " + (out / archive).string() + ": decompression failed\n");
    EXPECT_EQ(Names(out), std::vector<std::string>{archive});
    fs::remove_all(out);
  }
}

}  // namespace
