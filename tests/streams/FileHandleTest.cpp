// Tests of FileHandle on real files: opening, chunked reads and writes, positions, sizes, times.
#include "streams/FileHandle.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "support/TestSupport.h"

namespace {

using streamtest::WidePath;
using testsupport::TempDir;

constexpr uint32_t kChunk = FileHandle::kChunkLimit;
constexpr uint32_t kTenMiB = 10u << 20;

// Pins the limit of 4 * 1024 * 1024 bytes, on which the expected read sizes in the next test
// depend.
TEST(FileHandleTest, ChunkLimitIsFourMiB) {
  EXPECT_EQ(kChunk, 4194304u);
}

TEST(FileHandleTest, ReadChunkReadsAtMostOneChunk) {
  TempDir dir;
  // The 5 extra bytes make the last piece end off any round boundary.
  const auto data = testsupport::MakeTestData(kTenMiB + 5, 1, /*compressible=*/false);
  testsupport::WriteFileBytes(dir / "in", data);
  FileHandle file;
  ASSERT_TRUE(file.OpenForReading(WidePath(dir / "in").c_str()));

  // Each call asks for 10 MiB but may deliver at most one chunk, so one spare chunk behind the
  // data leaves room at each position, up to the final call at 10 MiB + 5. The test relies on that
  // limit to stay within the buffer.
  std::vector<uint8_t> got(data.size() + kChunk);
  std::vector<uint32_t> reads;
  size_t total = 0;
  for (;;) {
    // A value that no read returns here, so the 0 at the end of the file must have been written by
    // the call.
    uint32_t done = 12345;
    ASSERT_TRUE(file.ReadChunk(got.data() + total, kTenMiB, &done));
    reads.push_back(done);
    if (done == 0)
      break;
    total += done;
  }
  // 10 MiB + 5 splits into 4 MiB, 4 MiB and 2 MiB + 5. The end of the file is a successful read of
  // 0 bytes, not a failure.
  EXPECT_EQ(reads, (std::vector<uint32_t>{kChunk, kChunk, (2u << 20) + 5, 0}));
  got.resize(total);
  EXPECT_EQ(got, data);
}

TEST(FileHandleTest, WriteInChunksWritesEverything) {
  TempDir dir;
  const auto data = testsupport::MakeTestData(kTenMiB, 2, /*compressible=*/false);
  FileHandle file;
  ASSERT_TRUE(file.CreateForWriting(WidePath(dir / "out").c_str(), CREATE_ALWAYS));
  uint32_t written = 0;
  // 10 MiB needs two full chunks and a half one, so the count must be the sum over the chunks and
  // not the size of the last write.
  ASSERT_TRUE(file.WriteInChunks(data.data(), kTenMiB, &written));
  EXPECT_EQ(written, 10485760u);
  ASSERT_TRUE(file.CloseFile());
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "out"), data);
}

TEST(FileHandleTest, WriteOfNothingSucceeds) {
  TempDir dir;
  FileHandle file;
  ASSERT_TRUE(file.CreateForWriting(WidePath(dir / "out").c_str(), CREATE_ALWAYS));
  // Starts at 99 so that the expected 0 shows that the count is set even when there is nothing to
  // write.
  uint32_t written = 99;
  const uint8_t byte = 0;
  EXPECT_TRUE(file.WriteInChunks(&byte, 0, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(std::filesystem::file_size(dir / "out"), 0u);
}

TEST(FileHandleTest, CreateAlwaysEmptiesAnExistingFile) {
  TempDir dir;
  testsupport::WriteFileText(dir / "out", "old contents");
  FileHandle file;
  ASSERT_TRUE(file.CreateForWriting(WidePath(dir / "out").c_str(), CREATE_ALWAYS));
  // The old contents are gone as soon as the file is opened, before anything is written.
  EXPECT_EQ(std::filesystem::file_size(dir / "out"), 0u);
}

// Lengths and positions whose low half is 0xFFFFFFFF are valid; an error left over from an
// earlier call must not turn them into failures.
TEST(FileHandleTest, LowHalfAllOnesIsNotAFailure) {
  TempDir dir;
  struct Case {
    uint64_t length;
  };
  // The first two lengths have a low half of all ones, with a high half of 0 and of 1. The third
  // has an ordinary low half of 3 and shows that the high half is not lost.
  for (const Case& c : {Case{0xFFFFFFFFu}, Case{0x1FFFFFFFFull}, Case{0x100000003ull}}) {
    SCOPED_TRACE(c.length);
    testsupport::WriteFileText(dir / "sparse", "");
    // Sets the length without writing data, so files of up to 8 GiB stay cheap where the file
    // system supports holes.
    std::filesystem::resize_file(dir / "sparse", c.length);
    FileHandle file;
    ASSERT_TRUE(file.OpenForReading(WidePath(dir / "sparse").c_str()));
    SetLastError(ERROR_ACCESS_DENIED);
    uint64_t size = 0;
    ASSERT_TRUE(file.QueryFileSize(&size));
    EXPECT_EQ(size, c.length);
    SetLastError(ERROR_ACCESS_DENIED);
    uint64_t position = 0;
    ASSERT_TRUE(file.MovePointer(0, FILE_END, &position));
    EXPECT_EQ(position, c.length);
    // Going back by the whole length needs a 64-bit negative distance; for the second case it is
    // -8589934591.
    ASSERT_TRUE(file.MovePointer(-static_cast<int64_t>(c.length), FILE_CURRENT, &position));
    EXPECT_EQ(position, 0u);
  }
}

TEST(FileHandleTest, MovePointerBeforeTheStartFails) {
  TempDir dir;
  testsupport::WriteFileText(dir / "f", "0123456789");
  FileHandle file;
  ASSERT_TRUE(file.OpenForReading(WidePath(dir / "f").c_str()));
  uint64_t position = 77;
  // Cleared first, so that the error checked below must come from the refused move.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(file.MovePointer(-1, FILE_BEGIN, &position));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // A refused move leaves the caller's variable untouched, and the query after it shows that the
  // file's own position has not changed either.
  EXPECT_EQ(position, 77u);
  ASSERT_TRUE(file.MovePointer(0, FILE_CURRENT, &position));
  EXPECT_EQ(position, 0u);
}

TEST(FileHandleTest, SetEndAtCutsAndExtends) {
  TempDir dir;
  FileHandle file;
  ASSERT_TRUE(file.CreateForWriting(WidePath(dir / "f").c_str(), CREATE_ALWAYS));
  uint32_t written = 0;
  ASSERT_TRUE(file.WriteInChunks("0123456789", 10, &written));
  // From 10 bytes the file is cut to 4 and to 0, then extended to 5000 and to 4 GiB, a length
  // whose low half is zero. Each time the position must end up at the new end.
  for (uint64_t length : {4ull, 0ull, 5000ull, 0x100000000ull}) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(file.SetEndAt(length));
    EXPECT_EQ(std::filesystem::file_size(dir / "f"), length);
    uint64_t position = 0;
    ASSERT_TRUE(file.MovePointer(0, FILE_CURRENT, &position));
    EXPECT_EQ(position, length);
  }
}

TEST(FileHandleTest, SetLastWriteTimeLeavesTheAccessTime) {
  TempDir dir;
  testsupport::WriteFileText(dir / "f", "x");
  const streamtest::SystemFileView before = streamtest::ViewOf(dir / "f");
  FileHandle file;
  // OPEN_EXISTING opens the file for writing without emptying or replacing it.
  ASSERT_TRUE(file.CreateForWriting(WidePath(dir / "f").c_str(), OPEN_EXISTING));
  // 2001-02-03 04:05:06.7890123 UTC.
  const uint64_t when = 126255243067890123ull;
  ASSERT_TRUE(file.SetLastWriteTime(streamtest::FileTimeFromUnits(when)));
  // The file is closed before its times are read, so the check also covers that closing does not
  // replace the time just set.
  ASSERT_TRUE(file.CloseFile());
  const streamtest::SystemFileView after = streamtest::ViewOf(dir / "f");
  EXPECT_EQ(after.write_time, when);
  EXPECT_EQ(after.access_time, before.access_time);
}

TEST(FileHandleTest, FailedOpensReportTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    const char* name;
    DWORD error;
  };
  // A missing file and a missing folder on the way to it have different codes, and opening a
  // folder as a file counts as access denied.
  for (const Case& c :
       {Case{"missing", ERROR_FILE_NOT_FOUND}, Case{"no/such/folder/file", ERROR_PATH_NOT_FOUND},
        Case{"folder", ERROR_ACCESS_DENIED}}) {
    SCOPED_TRACE(c.name);
    FileHandle file;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(file.OpenForReading(WidePath(dir / c.name).c_str()));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_FALSE(file.IsOpen());
    // Closing an object that holds no file succeeds, so callers may close after a failed open.
    EXPECT_TRUE(file.CloseFile());
  }
}

TEST(FileHandleTest, OpenWithoutPermissionIsRefused) {
  TempDir dir;
  const auto path = dir / "secret";
  testsupport::WriteFileText(path, "secret");
  // The folder is opened to everyone so that the refusal comes from the file's own permissions and
  // not from the way to it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // No permission for anyone, so that the owner is refused too when the suite runs unprivileged.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  const std::basic_string<WCHAR> wide = WidePath(path);
  const int status = testsupport::RunUnprivileged([&] {
    // Root is not bound by permission bits, so the checks would mean nothing there. Each return
    // value marks one failed step, and only 0 passes.
    if (testsupport::RunsAsRoot())
      return 10;
    FileHandle reader;
    if (reader.OpenForReading(wide.c_str()))
      return 11;
    if (GetLastError() != ERROR_ACCESS_DENIED)
      return 12;
    FileHandle writer;
    if (writer.CreateForWriting(wide.c_str(), CREATE_ALWAYS))
      return 13;
    if (GetLastError() != ERROR_ACCESS_DENIED)
      return 14;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The size is still the 6 bytes of "secret": a refused CREATE_ALWAYS must not have emptied the
  // file.
  EXPECT_EQ(std::filesystem::file_size(path), 6u);
}

TEST(FileHandleTest, OpeningAgainClosesTheFirstFile) {
  TempDir dir;
  testsupport::WriteFileText(dir / "a", "a");
  testsupport::WriteFileText(dir / "b", "bb");
  // Counted before the object opens anything, so a descriptor left over from the first open would
  // show in the comparison at the end.
  const size_t open_before = streamtest::OpenDescriptorCount();
  FileHandle file;
  ASSERT_TRUE(file.OpenForReading(WidePath(dir / "a").c_str()));
  ASSERT_TRUE(file.OpenForReading(WidePath(dir / "b").c_str()));
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "a"));
  EXPECT_TRUE(testsupport::IsFileOpen(dir / "b"));
  uint64_t size = 0;
  ASSERT_TRUE(file.QueryFileSize(&size));
  // The two files differ in length, so a size of 2 proves that the object now refers to "b".
  EXPECT_EQ(size, 2u);
  EXPECT_TRUE(file.CloseFile());
  EXPECT_FALSE(file.IsOpen());
  // Closing twice is allowed: the second call finds no handle and succeeds.
  EXPECT_TRUE(file.CloseFile());
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "b"));
  EXPECT_EQ(streamtest::OpenDescriptorCount(), open_before);
}

// Closing the handle behind the object's back makes its own close fail, as a handle that the
// system refuses to close would. The object's handle is gone after that one attempt: the next
// open works, and the destructor closes nothing more.
TEST(FileHandleTest, FailedCloseEndsTheHandle) {
  TempDir dir;
  testsupport::WriteFileText(dir / "a", "a");
  testsupport::WriteFileText(dir / "b", "b");
  {
    FileHandle file;
    ASSERT_TRUE(file.OpenForReading(WidePath(dir / "a").c_str()));
    // Closes the system handle without telling the object, which still believes that it is open.
    ASSERT_TRUE(CloseHandle(file.Get()));

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(file.CloseFile());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(file.IsOpen());
    // The failed close has already given up the handle, so this one has nothing to do and
    // succeeds. Trying the old value again could close an unrelated file that had since been given
    // the same one.
    EXPECT_TRUE(file.CloseFile());
    ASSERT_TRUE(file.OpenForReading(WidePath(dir / "b").c_str()));
    EXPECT_TRUE(testsupport::IsFileOpen(dir / "b"));
    // Set just before the scope ends, so that the check afterwards shows whether the destructor's
    // close preserves it.
    SetLastError(ERROR_DISK_FULL);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "b"));
}

TEST(FileHandleTest, DestructorClosesAndKeepsTheLastError) {
  TempDir dir;
  testsupport::WriteFileText(dir / "f", "x");
  const size_t open_before = streamtest::OpenDescriptorCount();
  {
    FileHandle file;
    ASSERT_TRUE(file.OpenForReading(WidePath(dir / "f").c_str()));
    EXPECT_TRUE(testsupport::IsFileOpen(dir / "f"));
    // The destructor closes the file after this line, and an error that a caller is about to read
    // must survive it.
    SetLastError(ERROR_DISK_FULL);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "f"));
  EXPECT_EQ(streamtest::OpenDescriptorCount(), open_before);
}

}  // namespace
