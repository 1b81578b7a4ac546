// Tests of CreateFileW and the calls on file handles, on real files in a temporary folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvplatform/Win32Api.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::Utf16;

// Opens `path` and expects a valid handle, closed at the end of the scope.
class OpenFile {
 public:
  // The constructor asserts nothing: a failed open is kept as INVALID_HANDLE_VALUE, and the tests
  // judge it through valid() and error().
  OpenFile(const std::filesystem::path& path, DWORD access, DWORD disposition)
      : handle_(CreateFileW(Utf16(path.string()).c_str(), access, FILE_SHARE_READ,
                            /*security_attributes=*/nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                            /*template_file=*/nullptr)),
        error_(GetLastError()) {}
  ~OpenFile() {
    if (handle_ != INVALID_HANDLE_VALUE)
      CloseHandle(handle_);
  }
  // Two copies would hold the same handle and close it twice, so copying is ruled out.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  DWORD error() const { return error_; }

 private:
  // Must stay declared before error_: members are initialised in this order, and GetLastError()
  // has to run straight after CreateFileW to catch its result.
  HANDLE handle_;
  DWORD error_;
};

// One open on a freshly built folder and what it must leave behind. A null `contents` means that
// there is no text to compare; for the target "missing" it also means that the file must not have
// come into being.
struct DispositionCase {
  const char* name;
  DWORD access;
  DWORD disposition;
  const char* target;  // "file" (existing, "abc"), "missing", "dir", "missing/x"
  bool succeeds;
  DWORD error;           // last error afterwards
  const char* contents;  // the file's contents afterwards, for "file" and "missing"
};

// A success can still carry an error: CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS on
// an existing file, the first emptying it and the second keeping "abc". A missing last name gives
// ERROR_FILE_NOT_FOUND, but a missing or non-folder parent gives ERROR_PATH_NOT_FOUND.
const DispositionCase kDispositionCases[] = {
    {"CreateNewMissing", GENERIC_WRITE, CREATE_NEW, "missing", true, 0, ""},
    {"CreateNewExisting", GENERIC_WRITE, CREATE_NEW, "file", false, ERROR_FILE_EXISTS, "abc"},
    {"CreateAlwaysMissing", GENERIC_WRITE, CREATE_ALWAYS, "missing", true, 0, ""},
    {"CreateAlwaysExisting", GENERIC_WRITE, CREATE_ALWAYS, "file", true, ERROR_ALREADY_EXISTS, ""},
    {"OpenExistingExisting", GENERIC_READ, OPEN_EXISTING, "file", true, 0, "abc"},
    {"OpenExistingMissing", GENERIC_READ, OPEN_EXISTING, "missing", false, ERROR_FILE_NOT_FOUND,
     nullptr},
    {"OpenAlwaysMissing", GENERIC_WRITE, OPEN_ALWAYS, "missing", true, 0, ""},
    {"OpenAlwaysExisting", GENERIC_WRITE, OPEN_ALWAYS, "file", true, ERROR_ALREADY_EXISTS, "abc"},
    {"TruncateExistingExisting", GENERIC_WRITE, TRUNCATE_EXISTING, "file", true, 0, ""},
    {"TruncateExistingMissing", GENERIC_WRITE, TRUNCATE_EXISTING, "missing", false,
     ERROR_FILE_NOT_FOUND, nullptr},
    {"TruncateWithoutWrite", GENERIC_READ, TRUNCATE_EXISTING, "file", false,
     ERROR_INVALID_PARAMETER, "abc"},
    {"BadDisposition", GENERIC_READ, 0, "file", false, ERROR_INVALID_PARAMETER, "abc"},
    {"MissingParentRead", GENERIC_READ, OPEN_EXISTING, "missing/x", false, ERROR_PATH_NOT_FOUND,
     nullptr},
    {"MissingParentCreate", GENERIC_WRITE, CREATE_ALWAYS, "missing/x", false, ERROR_PATH_NOT_FOUND,
     nullptr},
    {"FileAsParent", GENERIC_READ, OPEN_EXISTING, "file/x", false, ERROR_PATH_NOT_FOUND, nullptr},
    {"FolderRead", GENERIC_READ, OPEN_EXISTING, "dir", false, ERROR_ACCESS_DENIED, nullptr},
    {"FolderCreateAlways", GENERIC_WRITE, CREATE_ALWAYS, "dir", false, ERROR_ACCESS_DENIED,
     nullptr},
    {"FolderCreateNew", GENERIC_WRITE, CREATE_NEW, "dir", false, ERROR_FILE_EXISTS, nullptr},
};

class DispositionTest : public testing::TestWithParam<DispositionCase> {};

// Runs once per row, with its own folder, so a row that truncates or creates a file cannot affect
// the next one.
TEST_P(DispositionTest, GivesWindowsResults) {
  const DispositionCase& test_case = GetParam();
  TempDir dir;
  testsupport::WriteFileText(dir / "file", "abc");
  std::filesystem::create_directory(dir / "dir");
  // A stale value that no row expects. Rows with error 0, such as CreateNewMissing, pass only if
  // the successful open itself resets the last error.
  SetLastError(12345);
  {
    // The inner scope closes the handle before the contents are read back below.
    OpenFile file(dir / test_case.target, test_case.access, test_case.disposition);
    EXPECT_EQ(file.valid(), test_case.succeeds);
    EXPECT_EQ(file.error(), test_case.error);
  }
  if (test_case.contents != nullptr) {
    const auto bytes = testsupport::ReadFileBytes(dir / test_case.target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), test_case.contents);
  } else if (std::string(test_case.target) == "missing") {
    // A refused open must not leave an empty file behind, as OpenExistingMissing and
    // TruncateExistingMissing check.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DispositionTest, testing::ValuesIn(kDispositionCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Unlike OpenFile, this lets the caller choose the share mode and returns a bare handle that the
// caller must close.
HANDLE Open(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(Utf16(path.string()).c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FilesTest, ShareModesRefuseWhatTheyDoNotAllow) {
  TempDir dir;
  const auto path = dir / "shared";
  testsupport::WriteFileText(path, "keep");
  // The library's writer: others may read but not write or delete.
  const HANDLE writer = Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  struct Case {
    DWORD access;
    DWORD share;
    DWORD disposition;
    bool succeeds;
  };
  // Sharing is checked in both directions: the new access against what the writer shares, and the
  // new share mode against the writer's own access. Row one passes both; row two asks only to read
  // but does not tolerate a writer; rows three and four ask to write, which the writer does not
  // share.
  const Case cases[] = {
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, true},
      {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, false},  // refuses the writer
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS, false},
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, TRUNCATE_EXISTING, false},
      {0, 0, OPEN_EXISTING, true},  // no data access: no conflict
  };
  for (const Case& c : cases) {
    SetLastError(0);
    const HANDLE other = Open(path, c.access, c.share, c.disposition);
    EXPECT_EQ(other != INVALID_HANDLE_VALUE, c.succeeds) << c.access << " " << c.share;
    if (other != INVALID_HANDLE_VALUE) {
      // Closed before the next row, so that the writer stays the only handle a row can conflict
      // with.
      EXPECT_TRUE(CloseHandle(other));
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }
  // Deleting counts as a conflict too, since the writer was opened without FILE_SHARE_DELETE.
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(Utf16(path.string()).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  const auto kept = testsupport::ReadFileBytes(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");  // Refused opens truncated nothing.
  EXPECT_TRUE(CloseHandle(writer));
  // Once the writer is closed, the same opens work.
  const HANDLE reader = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(reader));
  EXPECT_TRUE(DeleteFileW(Utf16(path.string()).c_str()));
}

TEST(FilesTest, WritesReadsSeeksAndTruncates) {
  TempDir dir;
  const auto path = dir / "data";
  // 10 << 20 is 10,485,760 bytes, which a single WriteFile call has to take whole.
  const std::vector<uint8_t> data = testsupport::MakeTestData(10 << 20, 7);
  {
    OpenFile file(path, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_TRUE(file.valid());
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
    EXPECT_EQ(written, data.size());
    // A write of zero bytes succeeds and must overwrite the count left by the previous call, from
    // 10,485,760 to 0.
    EXPECT_TRUE(WriteFile(file.get(), data.data(), 0, &written, nullptr));
    EXPECT_EQ(written, 0u);
    // Starts at 1 so that the 0 expected below can only come from the failed ReadFile, which
    // clears the count even when it refuses a write-only handle.
    DWORD bytes_read = 1;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(file.get(), std::vector<uint8_t>(8).data(), 8, &bytes_read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(bytes_read, 0u);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(path), data);

  OpenFile file(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_TRUE(file.valid());
  // 100 bytes more than the file holds, so the read has to stop at the end of the file and report
  // the shorter count.
  std::vector<uint8_t> buffer(data.size() + 100);
  DWORD bytes_read = 0;
  ASSERT_TRUE(
      ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &bytes_read, nullptr));
  EXPECT_EQ(bytes_read, data.size());
  buffer.resize(bytes_read);
  EXPECT_EQ(buffer, data);
  ASSERT_TRUE(ReadFile(file.get(), buffer.data(), 10, &bytes_read, nullptr));
  EXPECT_EQ(bytes_read, 0u);  // At the end: success with nothing read.

  LONG high = 0;
  EXPECT_EQ(SetFilePointer(file.get(), 0, &high, FILE_END), data.size());
  EXPECT_EQ(SetFilePointer(file.get(), -10, nullptr, FILE_CURRENT), data.size() - 10);
  // With a high half given, the two halves form one signed 64-bit distance: high -1 and low -1
  // together are -1, a step from size - 10 to size - 11. The call then stores the high half of the
  // new position, 0, in `high`.
  high = -1;  // -1 as a 64-bit distance
  EXPECT_EQ(SetFilePointer(file.get(), -1, &high, FILE_CURRENT), data.size() - 11);
  EXPECT_EQ(high, 0);
  SetLastError(0);
  // Without a high half the distance is a signed 32-bit value, so this aims one byte before the
  // start of the file. The query after it shows that the refused seek left the position at size -
  // 11.
  EXPECT_EQ(SetFilePointer(file.get(), -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), data.size() - 11);
  // The valid move methods are 0 to 2, so 3 is refused.
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, 3), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Beyond 4 GiB with the high half: the low half 0xFFFFFFFF is a success with last error 0.
  high = 1;
  // 0xFFFFFFFF is also INVALID_SET_FILE_POINTER, so only the last error tells success from
  // failure. Starting from 77 proves that the call resets it.
  SetLastError(77);
  // With high 1 the low half counts as unsigned: 4,294,967,296 + 4,294,967,295 = 8,589,934,591,
  // one byte short of 8 GiB.
  EXPECT_EQ(SetFilePointer(file.get(), -1, &high, FILE_BEGIN), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(high, 1);
  // The end of the file moves to the current position, which here extends it far past the written
  // data; the same call at position 100 below cuts it.
  ASSERT_TRUE(SetEndOfFile(file.get()));
  DWORD size_high = 0;
  SetLastError(77);
  // The same ambiguity as with the seek: this low half equals INVALID_FILE_SIZE, and last error 0
  // marks it as a real size.
  EXPECT_EQ(GetFileSize(file.get(), &size_high), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(size_high, 1u);

  EXPECT_EQ(SetFilePointer(file.get(), 100, nullptr, FILE_BEGIN), 100u);
  ASSERT_TRUE(SetEndOfFile(file.get()));
  EXPECT_EQ(GetFileSize(file.get(), &size_high), 100u);
  EXPECT_EQ(size_high, 0u);
  EXPECT_EQ(std::filesystem::file_size(path), 100u);
}

TEST(FilesTest, RefusesBadHandles) {
  // INVALID_HANDLE_VALUE is the process's own handle on Windows: closing it succeeds.
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
  const HANDLE bad_handles[] = {INVALID_HANDLE_VALUE, nullptr};
  // The last error is cleared before every call, so an ERROR_INVALID_HANDLE left by one call
  // cannot satisfy the check of the next.
  for (HANDLE handle : bad_handles) {
    DWORD count = 0;
    char byte = 0;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(handle, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(WriteFile(handle, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetFileSize(handle, &count), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FilesTest, ReportsInformationAndSetsOnlyTheGivenTimes) {
  TempDir dir;
  const auto path = dir / "timed";
  testsupport::WriteFileText(path, "12345");
  OpenFile file(path, GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_TRUE(file.valid());
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  // FILETIME counts in steps of 100 ns, so half a second survives the conversion exactly and
  // st_mtim can be compared to the nanosecond.
  const FILETIME write_time = orvplatform::FileTimeFromUnix(1'000'000'000, 500'000'000);
  // Null creation and access times mean "leave as is", which the comparison of st_atim with
  // `before` confirms.
  ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &write_time));
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(after.st_mtim.tv_nsec, 500'000'000);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);

  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file.get(), &info));
  EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(info.nFileSizeLow, 5u);
  EXPECT_EQ(info.nFileSizeHigh, 0u);
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  EXPECT_EQ(info.dwVolumeSerialNumber, static_cast<DWORD>(after.st_dev));
  // The 64-bit file index is the inode number, split into two 32-bit halves.
  EXPECT_EQ((uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, after.st_ino);
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, write_time.dwLowDateTime);
  EXPECT_EQ(info.ftLastWriteTime.dwHighDateTime, write_time.dwHighDateTime);
  // The creation time reported is the inode's change time. Setting the write time updates that
  // too, so it has to come from `after`, not `before`.
  const FILETIME change_time =
      orvplatform::FileTimeFromUnix(after.st_ctim.tv_sec, after.st_ctim.tv_nsec);
  EXPECT_EQ(info.ftCreationTime.dwLowDateTime, change_time.dwLowDateTime);
}

TEST(FilesTest, HandlesAreCloseOnExec) {
  TempDir dir;
  OpenFile file(dir / "inherited", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_TRUE(file.valid());
  // The handle's descriptor: the one open on the file.
  int fd = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code overload keeps an entry that cannot be read from throwing and ending the
    // search.
    if (std::filesystem::read_symlink(entry.path(), error) == dir / "inherited")
      fd = std::stoi(entry.path().filename().string());
  }
  // Also stops the test if the search found nothing, since fcntl fails on the initial -1.
  ASSERT_NE(fcntl(fd, F_GETFD), -1);
  // A child program that reports whether the descriptor is still open after exec.
  const std::string check = "[ -e /proc/self/fd/" + std::to_string(fd) + " ] && exit 1; exit 0";
  // fork copies the descriptor regardless; close-on-exec takes effect only when the child starts
  // another program, hence the shell.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", check.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit keeps the child from running the parent's exit handlers,
    // and 2 is distinct from the shell's 1 for a leak.
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the descriptor leaked into the child";
}

TEST(FilesTest, NewFilesFollowTheUmask) {
  TempDir dir;
  const mode_t old_mask = umask(027);
  { OpenFile file(dir / "masked", GENERIC_WRITE, CREATE_NEW); }
  // The mask belongs to the whole process, so it is restored before an assertion can leave the
  // test early.
  umask(old_mask);
  struct stat status;
  ASSERT_EQ(stat((dir / "masked").c_str(), &status), 0);
  // 0666 without the bits of 027 is 0640: the group loses write and others lose everything.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(FilesTest, RefusalWithoutPermissionIsAccessDenied) {
  TempDir dir;
  const auto path = dir / "private";
  testsupport::WriteFileText(path, "secret");
  // The folder is opened to everyone so that the refusal comes from the file's own mode, 0600, and
  // not from the path leading to it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The result tells the outcomes apart: 0 for the expected refusal, 1 for an open that succeeded,
  // 2 for another error, 3 for still running as root, which bypasses permission checks.
  const int result = testsupport::RunUnprivileged([&] {
    if (geteuid() == 0)
      return 3;  // Not refused: the case would prove nothing.
    OpenFile file(path, GENERIC_READ, OPEN_EXISTING);
    if (file.valid())
      return 1;
    return file.error() == ERROR_ACCESS_DENIED ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
