// FileOutputStream against a file-size limit (setrlimit: Linux only).
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "common/ComPtr.h"
#include "common/HResult.h"
#include "streams/FileOutputStream.h"
#include "support/TestSupport.h"

namespace {

using streamtest::WidePath;
using testsupport::TempDir;

constexpr uint32_t kTenMiB = 10u << 20;

// A file-size limit stops the system part-way through a request, as a full disk does: what was
// written before the refusal is still reported.
TEST(FileOutputStreamTest, FailedWriteReportsWhatWasWritten) {
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const auto path = dir / "out";
  const std::basic_string<WCHAR> wide = WidePath(path);
  const auto data = testsupport::MakeTestData(kTenMiB, 6, /*compressible=*/false);
  constexpr rlim_t kLimit = 5u << 20;
  const int status = testsupport::RunUnprivileged([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {kLimit, kLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 10;
    ComPtr<FileOutputStream> stream(new FileOutputStream);
    if (!stream->File().CreateForWriting(wide.c_str(), CREATE_ALWAYS))
      return 11;
    UInt32 processed = 0;
    const HRESULT hr = stream->Write(data.data(), kTenMiB, &processed);
    if (!FAILED(hr))
      return 12;
    if (hr != HResultFromErrorCode(GetLastError()))
      return 13;
    if (processed != kLimit)
      return 14;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::filesystem::file_size(path), kLimit);
}

}  // namespace
