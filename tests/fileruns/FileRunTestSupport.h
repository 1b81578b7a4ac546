// Helpers of the file and folder run tests: wide paths, captured runs, archives made by real
// tools, trees read back, and the checks that every call must leave the process as it found it.
#ifndef TESTS_FILERUNS_FILERUNTESTSUPPORT_H_
#define TESTS_FILERUNS_FILERUNTESTSUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace fileruns {

namespace fs = std::filesystem;

// The UTF-16 text of a path, for the exported functions.
std::basic_string<WCHAR> Wide(const fs::path& path);

// What a call returned and printed.
struct Outcome {
  int result = -1;
  std::string printed;
};
Outcome Capture(const std::function<int()>& call);

// Relative path -> contents for every file ("<N bytes, digest D>" past 64 bytes), "<dir>" for
// every folder and "<link TARGET>" for every symbolic link, under `root`.
std::map<std::string, std::string> ReadTree(const fs::path& root);

// Writes a zip at `zip` with python3's zipfile. `body` is Python run inside
// `with zipfile.ZipFile(zip, 'w', zipfile.ZIP_DEFLATED) as z:`, where `entry(name, data,
// mode=None, method=zipfile.ZIP_DEFLATED, date=(2020, 5, 17, 10, 20, 30), dos=0)` adds an
// entry with an optional Unix mode (a symbolic link: 0o120777), DOS attribute bits and any
// name, the empty one included.
void MakeZipWithPython(const fs::path& zip, const std::string& body);

// Runs a shell command and fails the test when it does not exit with 0.
void RunShell(const std::string& command);

// The number of open file descriptors of this process (always 0 under Wine).
int OpenDescriptorCount();

// Fails the test for each file under `root` (the archives and what the runs wrote) that this
// process still holds open: the check that tells under Wine as well.
void ExpectNoFileOpenUnder(const fs::path& root);

// A test in a fresh temporary folder that checks, after the test, that the working directory
// (as the test last entered it) and the number of open files are as they were before it, and
// that no file in the temporary folder is held open.
class RunTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes `directory` the working directory that every later call must leave in place.
  void EnterDirectory(const fs::path& directory);

  testsupport::TempDir temp_;

 private:
  fs::path start_directory_;
  fs::path expected_directory_;
  int start_descriptors_ = 0;
};

}  // namespace fileruns

#endif  // TESTS_FILERUNS_FILERUNTESTSUPPORT_H_
