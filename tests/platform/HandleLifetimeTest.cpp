// Tests of what a handle stands for over its life: a closed handle stays closed when its
// descriptor number is reused, a search call refuses what is no search, and an open never waits
// for the other end of a FIFO.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "orvplatform/Win32Api.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::Utf16;

HANDLE Open(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return CreateFileW(Utf16(path.string()).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     /*security_attributes=*/nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     /*template_file=*/nullptr);
}

// The descriptor that Linux gives the next open is the lowest free one, so the second file gets
// the number that the first one's close freed: the first handle must not reach it.
TEST(HandleLifetimeTest, ClosedHandleNeverReachesTheNextOpen) {
  TempDir dir;
  testsupport::WriteFileText(dir / "first", "first");
  testsupport::WriteFileText(dir / "second", "second");
  const HANDLE first = Open(dir / "first", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(first));
  const HANDLE second = Open(dir / "second", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);

  char buffer[16] = {};
  DWORD count = 0;
  SetLastError(0);
  EXPECT_FALSE(ReadFile(first, buffer, sizeof(buffer), &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(count, 0u);
  SetLastError(0);
  EXPECT_FALSE(WriteFile(first, "x", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(GetFileSize(first, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(SetEndOfFile(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The second file is untouched and still open.
  ASSERT_TRUE(ReadFile(second, buffer, sizeof(buffer), &count, nullptr));
  EXPECT_EQ(std::string(buffer, count), "second");
  EXPECT_TRUE(CloseHandle(second));
}

// A file handle, a closed search and made-up values are no searches: refused, never read.
TEST(HandleLifetimeTest, SearchCallsRefuseWhatIsNoSearch) {
  TempDir dir;
  testsupport::WriteFileText(dir / "file", "x");
  const HANDLE file = Open(dir / "file", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  WIN32_FIND_DATAW data;
  const HANDLE closed_search = FindFirstFileW(Utf16((dir / "*").string()).c_str(), &data);
  ASSERT_NE(closed_search, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(FindClose(closed_search));
  int on_stack = 0;
  const HANDLE no_searches[] = {
      file,     closed_search, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(intptr_t{4}),
      &on_stack};
  for (HANDLE handle : no_searches) {
    SCOPED_TRACE(reinterpret_cast<intptr_t>(handle));
    SetLastError(0);
    EXPECT_FALSE(FindNextFileW(handle, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(FindClose(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  // The file handle is still a file handle.
  char byte = 0;
  DWORD count = 0;
  EXPECT_TRUE(ReadFile(file, &byte, 1, &count, nullptr));
  EXPECT_EQ(byte, 'x');
  EXPECT_TRUE(CloseHandle(file));
}

// No writer ever opens the FIFO: an open that waited for one would never return.
TEST(HandleLifetimeTest, OpeningAFifoDoesNotWaitAndReportsAPipe) {
  TempDir dir;
  const auto fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const HANDLE handle = Open(fifo, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(GetFileType(handle), static_cast<DWORD>(FILE_TYPE_PIPE));
  // Reads wait for data again: with no writer there is none, and the end comes at once.
  char byte = 0;
  DWORD count = 1;
  EXPECT_TRUE(ReadFile(handle, &byte, 1, &count, nullptr));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(CloseHandle(handle));
}

TEST(HandleLifetimeTest, FileTypes) {
  TempDir dir;
  testsupport::WriteFileText(dir / "file", "x");
  struct Case {
    std::string path;
    DWORD type;
  };
  for (const Case& c :
       {Case{(dir / "file").string(), FILE_TYPE_DISK}, Case{"/dev/null", FILE_TYPE_CHAR}}) {
    SCOPED_TRACE(c.path);
    const HANDLE handle = Open(c.path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(handle), c.type);
    EXPECT_TRUE(CloseHandle(handle));
  }
  SetLastError(0);
  EXPECT_EQ(GetFileType(nullptr), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
