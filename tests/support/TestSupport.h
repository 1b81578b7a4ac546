// Helpers shared by the tests: temporary folders, files, external tools and programs, captured
// output, UTF-16 text and privilege dropping.
#ifndef TESTS_SUPPORT_TESTSUPPORT_H_
#define TESTS_SUPPORT_TESTSUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/SystemApi.h"
// Utf16 and Utf8, which the tests take from here.
#include "support/TextConversion.h"

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteFileText(const std::filesystem::path& path, const std::string& text);

// Runs a shell command; returns its exit status (-1 when it did not exit normally).
int RunCommand(const std::string& command);
// Quotes a path or argument for the shell.
std::string ShellQuote(const std::string& text);
// Quotes `text` for a POSIX shell as it is (ShellQuote also maps a Windows path to the host's).
std::string PosixQuote(const std::string& text);

// What a program run by RunProgram did: its exit status and all it wrote to standard output
// and standard error. The status is -1 when the program could not be started (`err` says why)
// or, on Linux, was ended by a signal; on Windows a program ended by an exception has the
// exception's code as its status.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts `program` directly, without a shell, with `arguments` (UTF-8) as its argv[1...], in
// `working_dir` (the test's own working directory when empty), with an empty standard input,
// and waits for it to end. On Windows a program named by a host path ("/...", as the build
// names its targets) is started by the Windows name of that file.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& working_dir = {});

// Deterministic pseudo-random bytes: mixed text and binary when `compressible`.
std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed, bool compressible = true);

// Runs `body` with standard output (file descriptor 1) sent to a file, and returns all that was
// written to it, flushing stdio first and afterwards.
std::string CaptureStdout(const std::function<void()>& body);

// Runs `body` in a forked child that has dropped root to an unprivileged user (nobody), and
// returns the child's exit status: `body`'s result, or 125 when privileges could not be
// dropped, 126 when the child died. Use it for cases that need the system to refuse an access,
// since root is refused nothing. A TempDir is private to root (mode 0700): open up what the
// child must reach (chmod 0777) before the call. The child loads modules from the program's
// own folder, which the test programs' main makes reachable (RunFromReachableCopy); a program
// that the child starts must be run from a reachable copy (CopyProgramWithLibraries).
int RunUnprivileged(const std::function<int()>& body);

// Copies `program` and the shared libraries and modules beside it (the build puts them all in
// one folder) into `folder`, which is made if missing, and returns the copy of the program. The
// copies keep their permissions, so the folder's own decide who may run them.
std::filesystem::path CopyProgramWithLibraries(const std::filesystem::path& program,
                                               const std::filesystem::path& folder);

// The test programs' main calls this first. When the program runs as root from a folder that
// the unprivileged user cannot reach (a build tree under a private home), an unprivileged child
// could not load the modules beside it: so the program runs a copy of itself and its libraries
// from a temporary folder that the user can reach, with the same arguments and output, and
// returns the copy's exit status. Otherwise (and always on Windows) it returns nothing, and the
// program runs its tests itself.
std::optional<int> RunFromReachableCopy(int argc, char** argv);
// The uid that RunUnprivileged switches to.
unsigned UnprivilegedUid();
// Whether the process runs as root (whom permissions stop nothing); never on Windows.
bool RunsAsRoot();

// How many files and other system handles the process holds open (to catch one left open).
// Under Wine it is always 0: there, only IsFileOpen tells.
int OpenHandleCount();

// Whether this process holds the file at `path` open. Linux: one of its descriptors refers to
// the file (same device and inode). Windows: the file cannot be opened without sharing, which
// needs a handle with data access (read, write or delete) elsewhere. REQUIRES: no other process
// holds the file open (true of a test's own temporary files). Throws when the file cannot be
// examined (e.g. it does not exist), so that a wrong path never reads as closed.
bool IsFileOpen(const std::filesystem::path& path);

// Sets the environment variable `name` to `value` for this process; a null `value` removes it.
void SetEnvironment(const char* name, const char* value);

// The folder of fixtures committed beside the tests.
std::filesystem::path FixturesDir();

}  // namespace testsupport

#endif  // TESTS_SUPPORT_TESTSUPPORT_H_
