// Helpers of the file and folder run tests: wide paths, captured runs, archives made by real
// tools, trees read back, and the checks that every call must leave the process as it found it.
#ifndef TESTS_FILERUNS_FILERUNTESTSUPPORT_H_
#define TESTS_FILERUNS_FILERUNTESTSUPPORT_H_

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// One entry of a zip written by MakeZip, in the terms of tests/fileruns/make_zip.py.
struct ZipEntry {
  std::string name = "";  // any name, the empty one included; a final '/' makes a folder
  std::string data = "";
  std::filesystem::path file = {};  // when set, its bytes are the data (for binary contents)
  std::optional<unsigned> mode = std::nullopt;          // a Unix mode (0120777: a symbolic link)
  unsigned dos = 0;                                     // DOS attribute bits
  bool stored = false;                                  // stored instead of deflated
  std::array<int, 6> date = {2020, 5, 17, 10, 20, 30};  // DOS date and time, local
};

// `text`, `times` times over.
std::string Repeat(const std::string& text, int times);

// Writes a zip at `zip` with python3's zipfile (make_zip.py), its entries in the given order.
void MakeZip(const fs::path& zip, const std::vector<ZipEntry>& entries);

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
