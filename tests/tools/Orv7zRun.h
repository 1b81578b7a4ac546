// Running orv7z from the tests, and the archives that they make with the real tools.
#ifndef TESTS_TOOLS_ORV7ZRUN_H_
#define TESTS_TOOLS_ORV7ZRUN_H_

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace orv7ztest {

// Runs orv7z itself, without a shell, with an empty standard input, in `working_dir` (the
// test's own when empty). Its exit status is the value its main returns, on Linux and through
// GetExitCodeProcess on Windows and Wine alike.
// Standard error is in the C runtime's text mode on Windows, where its lines end in "\r\n": they
// are given back with "\n", as on Linux.
inline testsupport::ProgramRun RunTool(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& working_dir = {}) {
  testsupport::ProgramRun run = testsupport::RunProgram(ORV7Z_PATH, arguments, working_dir);
  std::string err;
  for (size_t i = 0; i < run.err.size(); ++i) {
    if (!(run.err[i] == '\r' && i + 1 < run.err.size() && run.err[i + 1] == '\n'))
      err += run.err[i];
  }
  run.err = err;
  return run;
}

inline std::string Q(const std::filesystem::path& path) {
  return testsupport::ShellQuote(path.string());
}

// The shell's words for orv7z.
inline std::string Tool() {
  return testsupport::ShellQuote(ORV7Z_PATH);
}

inline std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// `data` written to DIR/NAME, and compressed by xz and gzip to DIR/NAME.xz and DIR/NAME.gz.
inline void MakeSingleItemArchives(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<uint8_t>& data) {
  testsupport::WriteFileBytes(dir / name, data);
  const std::string file = Q(dir / name);
  ASSERT_EQ(testsupport::RunCommand("xz -c < " + file + " > " + Q(dir / (name + ".xz"))), 0);
  ASSERT_EQ(testsupport::RunCommand("gzip -c < " + file + " > " + Q(dir / (name + ".gz"))), 0);
}

// A zip file made by python's zipfile from `script`, which sees the zipfile module as zipfile,
// the archive's path as `path`, and struct as struct.
inline void MakeZip(const std::filesystem::path& zip, const std::string& script) {
  const std::filesystem::path program = zip.parent_path() / "make_zip.py";
  testsupport::WriteFileText(program,
                             "import struct, sys, zipfile\npath = sys.argv[1]\n" + script + "\n");
  ASSERT_EQ(testsupport::RunCommand("python3 " + Q(program) + " " + Q(zip)), 0);
  std::filesystem::remove(program);
}

}  // namespace orv7ztest

#endif  // TESTS_TOOLS_ORV7ZRUN_H_
