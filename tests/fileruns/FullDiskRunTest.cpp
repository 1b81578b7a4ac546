// File and folder runs whose output cannot be written to the end, as on a full disk: a child
// process with a file size limit (RLIMIT_FSIZE) has every write past the limit refused by the
// system, which the platform layer reports as ERROR_DISK_FULL.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

// Far below each output's size, and above what the child's captured messages need.
constexpr rlim_t kFileSizeLimit = 64 * 1024;

// Runs `body` in a forked child whose files cannot grow past kFileSizeLimit bytes; returns the
// child's exit status (`body`'s result), or 126 when it did not exit normally.
int RunWithFileSizeLimit(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return 126;
  if (child == 0) {
    const rlimit limit = {kFileSizeLimit, kFileSizeLimit};
    // Ignored, so that a write past the limit fails (EFBIG) instead of ending the process.
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(125);
    const int result = body();
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status))
    return 126;
  return WEXITSTATUS(status);
}

class FullDiskRunTest : public RunTest {};

TEST_F(FullDiskRunTest, ARefusedWritePrintsTheExtractError) {
  const std::vector<uint8_t> data = testsupport::MakeTestData(400000, 11);
  testsupport::WriteFileBytes(temp_ / "big.bin", data);
  RunShell("cd " + testsupport::ShellQuote(temp_.path().string()) +
           " && xz -k big.bin && gzip -k big.bin");
  MakeZip(temp_ / "big.zip",
          {{.name = "small.txt", .data = "fits"}, {.name = "big.bin", .file = temp_ / "big.bin"}});
  struct Case {
    const char* what;
    std::function<int(const fs::path& out)> run;
  };
  const Case cases[] = {
      {"xz",
       [&](const fs::path& out) {
         std::basic_string<WCHAR> output = Wide(out / "big.out");
         return UncompressXZ(Wide(temp_ / "big.bin.xz").c_str(), output.data());
       }},
      {"gzip",
       [&](const fs::path& out) {
         std::basic_string<WCHAR> output = Wide(out / "big.out");
         return Orv7ZiplibIntf::UncompressUsing7ZToFile(Wide(temp_ / "big.bin.gz").c_str(),
                                                        Orv7ZiplibIntf::CompressionTypeGzip,
                                                        output.data());
       }},
      {"zip",
       [&](const fs::path& out) {
         std::basic_string<WCHAR> folder = Wide(out);
         return Orv7ZiplibIntf::UncompressUsing7ZToFolder(
             Wide(temp_ / "big.zip").c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder.data());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = temp_ / c.what;
    fs::create_directory(out);
    // The child reports through its exit status: 0 when the run failed with the message.
    const int status = RunWithFileSizeLimit([&] {
      const Outcome outcome = Capture([&] { return c.run(out); });
      if (outcome.result != 1)
        return 11;
      return outcome.printed == "Error: Extract Error" ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
  }
  // What was written before the refusal stays.
  EXPECT_EQ(fs::file_size(temp_ / "xz" / "big.out"), kFileSizeLimit);
  EXPECT_EQ(fs::file_size(temp_ / "gzip" / "big.out"), kFileSizeLimit);
  EXPECT_EQ(testsupport::ReadFileBytes(temp_ / "zip" / "small.txt"),
            std::vector<uint8_t>({'f', 'i', 't', 's'}));
}

}  // namespace
}  // namespace fileruns
