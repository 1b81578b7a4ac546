// orv7z's progress: shown on a terminal (a pseudo-terminal made by script(1)) for a run that
// lasts more than a second, never when standard error is not a terminal, and not with -q. The
// run is made long by a slow standard input, whatever the machine's speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "tools/Orv7zRun.h"

namespace {

using orv7ztest::MakeSingleItemArchives;
using orv7ztest::Q;
using orv7ztest::Text;
using orv7ztest::Tool;
using testsupport::MakeTestData;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;

// The start of a progress line: redrawn in place after a carriage return.
constexpr char kProgress[] = "\rorv7z: (stdin): ";

TEST(Orv7zShellTest, ProgressOnlyOnATerminalAndNotWithQ) {
  TempDir dir;
  MakeSingleItemArchives(dir.path(), "data", MakeTestData(100000, 5));
  const std::string archive = Q(dir / "data.xz");
  // The archive's first bytes, a pause of two seconds, then the rest.
  const std::string slow =
      "{ head -c 100 " + archive + "; sleep 2; tail -c +101 " + archive + "; } | ";
  const struct {
    std::string options;
    bool terminal;
    bool progress;
  } cases[] = {{"", true, true}, {"-q ", true, false}, {"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + (c.terminal ? "terminal" : "pipe"));
    const std::string command = slow + Tool() + " " + c.options + "test -";
    const std::filesystem::path capture = dir / "capture";
    const std::string run = c.terminal ? "script -qec " + testsupport::ShellQuote(command) +
                                             " /dev/null > " + Q(capture) + " 2>&1"
                                       : "(" + command + ") > /dev/null 2> " + Q(capture);
    ASSERT_EQ(RunCommand(run), 0);
    const std::string text = Text(ReadFileBytes(capture));
    EXPECT_EQ(text.find(kProgress) != std::string::npos, c.progress) << text;
    if (c.terminal) {
      EXPECT_NE(text.find("No errors in (stdin)"), std::string::npos) << text;
    }
  }
}

}  // namespace
