// Helpers shared by the tests: the POSIX side (temporary folders, commands, programs, captured
// output, privilege dropping).
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/TestSupport.h"

namespace testsupport {

// Makes scratch folders, runs shell commands and child programs, and inspects the process's open
// descriptors through /proc. RunProgram sends a child's output to files in a TempDir and reads
// them back once the child has ended. RunFromReachableCopy ties several helpers together: it
// probes access through RunUnprivileged, copies the program into a TempDir, and waits for the copy
// to pass on its status. Stdio is flushed before a child is started, since buffered text could
// otherwise come out twice or out of order.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvtest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only folders made by tests must not stop the cleanup.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // This runs before the increment that would descend into the folder, so one without read or
    // search permission is opened up in time. Links are left out because permissions would follow
    // them and change a folder outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

int RunCommand(const std::string& command) {
  std::fflush(nullptr);
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

std::string ShellQuote(const std::string& text) {
  return PosixQuote(text);
}

namespace {

// The file actions of one posix_spawn, destroyed with it.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::string FileText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& working_dir) {
  // The output goes to files, which never fill up and stop the child the way a pipe would.
  TempDir work;
  const std::string out = (work / "stdout").string();
  const std::string err = (work / "stderr").string();
  SpawnActions actions;
  const int create = O_WRONLY | O_CREAT | O_TRUNC;
  // Each call returns 0 or an error number, so the combined value is nonzero if one of them
  // failed.
  int failed =
      posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) |
      posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, out.c_str(), create, 0600) |
      posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, err.c_str(), create, 0600);
  if (!working_dir.empty())
    failed |= posix_spawn_file_actions_addchdir_np(actions.get(), working_dir.c_str());
  ProgramRun run;
  if (failed != 0) {
    run.err = "cannot prepare the start of " + program.string();
    return run;
  }
  // argv_text owns the strings and is complete before pointers into it are taken; growing it later
  // could leave argv with dangling pointers.
  std::vector<std::string> argv_text = {program.string()};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argv_text)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ);
  if (error != 0) {
    run.err = "cannot start " + program.string() + ": " + std::strerror(error);
    return run;
  }
  int status = 0;
  pid_t waited;
  // A signal handled by this process can interrupt the wait; the child still has to be reaped, so
  // the wait is repeated.
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // A child ended by a signal has no exit status and leaves run.status at its initial -1.
  if (waited == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = FileText(work / "stdout");
  run.err = FileText(work / "stderr");
  return run;
}

std::string CaptureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  char name[] = "/tmp/orvstdout-XXXXXX";
  int file = mkstemp(name);
  if (file < 0)
    throw std::runtime_error("mkstemp failed");
  // The name is removed at once, while the open descriptor keeps the file alive until it is
  // closed, so no file is left behind even when body throws.
  unlink(name);
  int saved = dup(STDOUT_FILENO);
  dup2(file, STDOUT_FILENO);
  try {
    body();
  } catch (...) {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
    throw;
  }
  // Text still in stdio's buffer must reach the file before descriptor 1 is switched back, or it
  // would be missing from the result and appear on the real output.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string text;
  // The duplicated descriptors share one file offset, which body's writes have moved on, so it is
  // set back to read from the start.
  lseek(file, 0, SEEK_SET);
  char buffer[4096];
  ssize_t n;
  while ((n = read(file, buffer, sizeof(buffer))) > 0)
    text.append(buffer, static_cast<size_t>(n));
  close(file);
  return text;
}

unsigned UnprivilegedUid() {
  return 65534;
}

bool RunsAsRoot() {
  return geteuid() == 0;
}

int RunUnprivileged(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0)
    return 126;
  if (child == 0) {
    if (geteuid() == 0) {
      // The order matters: changing the groups needs root, so setuid comes last. Called by root,
      // it replaces the real, effective and saved ids, so body cannot go back.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(UnprivilegedUid()) != 0) {
        _exit(125);
      }
    }
    int result = body();
    std::fflush(nullptr);
    // _exit skips the exit handlers and static destructors inherited from the parent, and also
    // stdio's own flush, hence the explicit one before it. Only the low 8 bits of result reach the
    // parent.
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status))
    return 126;
  return WEXITSTATUS(status);
}

std::optional<int> RunFromReachableCopy(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The copy itself runs its tests, whatever it can reach.
  static const char kCopyMark[] = "ORV_TEST_REACHABLE_COPY";
  if (geteuid() != 0 || std::getenv(kCopyMark) != nullptr)
    return std::nullopt;
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // access gives 0 or -1, and -1 arrives here as 255; a child that failed gives 125 or 126. So
  // only 0 counts as reachable, and other outcomes lead to a copy.
  const int reachable = RunUnprivileged([&] { return access(program.c_str(), R_OK | X_OK); });
  if (reachable == 0)
    return std::nullopt;
  // A folder of its own below the temporary one: a RUNPATH entry such as $ORIGIN/../lib then
  // names a folder of the copy's, not one that another user may make in /tmp.
  TempDir copy;
  // mkdtemp made the folder private to its owner; mode 0755 lets other users list and enter it but
  // not write there.
  std::filesystem::permissions(copy.path(), fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
  const fs::path copied = CopyProgramWithLibraries(program, copy / "bin");
  fs::permissions(copy / "bin", fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  if (setenv(kCopyMark, "1", 1) != 0)
    throw std::runtime_error("cannot mark the reachable copy");
  std::vector<std::string> argv_text = {copied.string()};
  for (int i = 1; i < argc; ++i)
    argv_text.emplace_back(argv[i]);
  std::vector<char*> copy_argv;
  for (std::string& argument : argv_text)
    copy_argv.push_back(argument.data());
  copy_argv.push_back(nullptr);
  // The copy writes to this program's standard output and error, where the runner reads them.
  std::fflush(nullptr);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, copied.c_str(), nullptr, nullptr, copy_argv.data(), environ);
  if (error != 0)
    throw std::runtime_error("cannot start " + copied.string() + ": " + std::strerror(error));
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child)
    return 126;
  // Reports a signal the way shells do: SIGSEGV, which is 11 on Linux, becomes 139.
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int OpenHandleCount() {
  int count = 0;
  // The listing's own descriptor is counted too, so compare two results with each other instead of
  // expecting an exact number.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

bool IsFileOpen(const std::filesystem::path& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0)
    throw std::runtime_error("cannot examine " + path.string());
  // Each descriptor's link leads to what it has open, even when renamed or deleted since; the
  // listing's own descriptor, or one closed meanwhile, matches nothing.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    struct stat target;
    if (stat(entry.path().c_str(), &target) == 0 && target.st_dev == file.st_dev &&
        target.st_ino == file.st_ino) {
      return true;
    }
  }
  // A listing that failed may have shown no descriptors or only some, so it must not be taken to
  // mean that the file is closed.
  if (error)
    throw std::runtime_error("cannot list /proc/self/fd");
  return false;
}

std::filesystem::path FixturesDir() {
  const char* dir = std::getenv("ORV_TEST_FIXTURES");
  // Outside ctest, the fixtures of the source tree that this build was made from.
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path(ORV_TEST_FIXTURES_DIR);
}

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace testsupport
