// The file input stream's properties on Windows: exactly what the system keeps for the open file
// (its volume serial number, 64-bit file index, link count, attributes and FILETIMEs).
#include <gtest/gtest.h>

#include "common/ComPtr.h"
#include "interfaces/SystemApi.h"
#include "streams/FileInputStream.h"
#include "support/TestSupport.h"

namespace {

// Joins the two 32-bit halves into one count of 100 ns units. The high half is widened before the
// shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5 give 4294967301.
uint64_t Units(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

TEST(WindowsFileStreamTest, PropertiesAreTheSystemsOwn) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "in.bin", testsupport::MakeTestData(12345, 3));
  const std::wstring path = (dir / "in.bin").wstring();
  // 1999-12-31 23:59:59 UTC and 9999999 units of 100 ns.
  const uint64_t kWritten = 125911583999999999ull;
  {
    // The right to write attributes is all SetFileTime needs, so the file's data is not opened for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Splits the count the opposite way to Units: the first cast keeps the low 32 bits, the shift
    // brings down the high ones.
    const FILETIME written{static_cast<DWORD>(kWritten), static_cast<DWORD>(kWritten >> 32)};
    // The null arguments leave the creation and access times as they were.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
  }
  BY_HANDLE_FILE_INFORMATION expected{};
  {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Taken after the write time is set and before the stream opens the file, so both describe the
    // same state.
    ASSERT_TRUE(GetFileInformationByHandle(file, &expected));
    CloseHandle(file);
  }

  ComPtr<FileInputStream> stream(new FileInputStream);
  ASSERT_TRUE(stream->File().OpenForReading(path.c_str())) << GetLastError();
  CStreamFileProps props{};
  ASSERT_EQ(stream->GetProps2(&props), S_OK);
  EXPECT_EQ(props.Size, 12345u);
  EXPECT_EQ(props.VolID, expected.dwVolumeSerialNumber);
  // The index comes in two halves as well: high 2 and low 3 make 8589934595.
  EXPECT_EQ(props.FileID_Low,
            (static_cast<uint64_t>(expected.nFileIndexHigh) << 32) | expected.nFileIndexLow);
  EXPECT_EQ(props.NumLinks, expected.nNumberOfLinks);
  EXPECT_EQ(props.Attrib, expected.dwFileAttributes);
  // Compared with the constant itself, so a time rounded to microseconds or coarser fails. The
  // temporary folder must be on a file system that keeps 100 ns units, as NTFS does.
  EXPECT_EQ(Units(props.MTime), kWritten);
  EXPECT_EQ(Units(props.CTime), Units(expected.ftCreationTime));

  UInt64 size = 0;
  FILETIME creation{}, access{}, write{};
  UInt32 attributes = 0;
  ASSERT_EQ(stream->GetProps(&size, &creation, &access, &write, &attributes), S_OK);
  EXPECT_EQ(size, 12345u);
  EXPECT_EQ(Units(write), kWritten);
  EXPECT_EQ(attributes, expected.dwFileAttributes);
}

}  // namespace
