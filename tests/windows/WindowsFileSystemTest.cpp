// What only Windows has, through the library's file and text code on the real Windows API:
// drive roots, extended and device prefixes, the read-only attribute, FILETIME as the system
// keeps it, the OEM code page, names whose case differs, and the system's stream functions.
//
// Under Wine, where its behaviour differs from Windows, a test says so and asserts Wine's.
#include <gtest/gtest.h>

#include <string>

#include "fs/Attributes.h"
#include "fs/DirectoryChain.h"
#include "fs/FileInfo.h"
#include "fs/FileRemoval.h"
#include "fs/FindFileInfo.h"
#include "fs/StreamFunctions.h"
#include "interfaces/SystemApi.h"
#include "support/TestSupport.h"
#include "text/NarrowString.h"
#include "text/ToMultiByte.h"
#include "text/WideString.h"

namespace {

// Whether this process runs under Wine (whose ntdll exports wine_get_version).
bool IsWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring Wide(const std::filesystem::path& path) {
  return path.wstring();
}

// The drive of the system folder, as "C:".
std::wstring SystemDrive() {
  WCHAR folder[MAX_PATH];
  EXPECT_GT(GetSystemDirectoryW(folder, MAX_PATH), 2u);
  return std::wstring(folder, 2);
}

TEST(WindowsFileSystemTest, DriveRootsInEveryFormAreFolders) {
  const std::wstring drive = SystemDrive();
  std::wstring lower = drive;
  lower[0] = static_cast<WCHAR>(towlower(lower[0]));
  for (const std::wstring& root : {drive + L"\\", lower + L"/", L"\\\\?\\" + drive + L"\\"}) {
    SCOPED_TRACE(std::string(root.begin(), root.end()));
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, root.c_str())) << GetLastError();
    EXPECT_NE(info.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(info.alternate_stream);
    // A root is never created, yet a folder stands there.
    EXPECT_TRUE(CreateDirectoryChain(root.c_str())) << GetLastError();
  }
}

TEST(WindowsFileSystemTest, ExtendedAndDevicePrefixesReachTheSameFile) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "plain.txt", "seven b");
  const std::wstring path = Wide(dir / "plain.txt");
  for (const std::wstring& prefix : {std::wstring(L"\\\\?\\"), std::wstring(L"\\\\.\\")}) {
    SCOPED_TRACE(std::string(prefix.begin(), prefix.end()));
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, (prefix + path).c_str())) << GetLastError();
    EXPECT_EQ(info.size, 7u);
    EXPECT_EQ(info.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(std::wstring(info.name.data()), L"plain.txt");
  }
  // Folders made under the extended prefix, level by level.
  const std::wstring deep = L"\\\\?\\" + Wide(dir / "a") + L"\\b\\c";
  ASSERT_TRUE(CreateDirectoryChain(deep.c_str())) << GetLastError();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b" / "c"));
}

TEST(WindowsFileSystemTest, ReadOnlyFileRefusesDeletionUntilForced) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "locked.txt", "x");
  const std::wstring path = Wide(dir / "locked.txt");
  ASSERT_TRUE(ApplyAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY)) << GetLastError();
  EXPECT_EQ(QueryAttributes(path.c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<uint32_t>(FILE_ATTRIBUTE_READONLY));
  // The system itself refuses to delete a read-only file.
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(std::filesystem::exists(dir / "locked.txt"));
  ASSERT_TRUE(DeleteFileForced(path.c_str())) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(dir / "locked.txt"));
}

TEST(WindowsFileSystemTest, LookupReportsFileTimesAsTheSystemKeepsThem) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "dated.txt", "x");
  const std::wstring path = Wide(dir / "dated.txt");
  // 2001-02-03 04:05:06 UTC and 1234567 units of 100 ns: a time with every digit in use.
  const ULONGLONG kWritten = 126257619061234567ull;
  FILETIME written{static_cast<DWORD>(kWritten), static_cast<DWORD>(kWritten >> 32)};
  {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
  }
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, path.c_str())) << GetLastError();
  EXPECT_EQ(info.last_write_time.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(info.last_write_time.dwHighDateTime, written.dwHighDateTime);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(info.creation_time.dwLowDateTime, data.ftCreationTime.dwLowDateTime);
  EXPECT_EQ(info.creation_time.dwHighDateTime, data.ftCreationTime.dwHighDateTime);
}

TEST(WindowsFileSystemTest, OemCodePageIsTheConsolesOne) {
  // A, e acute, a box-drawing line and a CJK ideograph that no OEM code page of the West holds.
  const WCHAR kText[] = L"A\u00e9\u2500\u4e2d";
  char expected[16] = {};
  BOOL used = FALSE;
  const int bytes =
      WideCharToMultiByte(GetOEMCP(), 0, kText, -1, expected, sizeof(expected), "_", &used);
  ASSERT_GT(bytes, 0);
  NarrowString converted;
  bool default_used = false;
  ToMultiByte(&converted, WideString(kText), CP_OEMCP, '_', &default_used);
  EXPECT_EQ(std::string(converted.data()), std::string(expected));
  EXPECT_EQ(default_used, used != FALSE);
  if (GetOEMCP() == 437) {
    EXPECT_EQ(std::string(converted.data()), "A\x82\xc4_");
  }
}

TEST(WindowsFileSystemTest, NamesWhoseCaseDiffersNameTheSameFile) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "MixedCase.Txt", "abc");
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, Wide(dir / "mixedcase.TXT").c_str())) << GetLastError();
  // The name on disk, not the one asked for.
  EXPECT_EQ(std::wstring(info.name.data()), L"MixedCase.Txt");
  EXPECT_EQ(info.size, 3u);
  // Removing under another case removes the one file.
  EXPECT_TRUE(DeleteFileForced(Wide(dir / "MIXEDCASE.TXT").c_str())) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(dir / "MixedCase.Txt"));
}

TEST(WindowsFileSystemTest, StreamLookupUsesTheSystemsStreamFunctions) {
  const StreamFunctions functions = LoadedStreamFunctions();
  ASSERT_NE(functions.find_first, nullptr) << "kernel32 exports FindFirstStreamW";
  ASSERT_NE(functions.find_next, nullptr) << "kernel32 exports FindNextStreamW";
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "data.bin", "12345");
  const std::wstring path = Wide(dir / "data.bin");
  FileInfo info;
  const bool found = FindFileInfo(&info, (path + L"::$DATA").c_str());
  if (IsWine()) {
    // Wine differs from Windows here: its FindFirstStreamW is a stub that lists no stream, not
    // even the file's unnamed data stream (it fails with ERROR_HANDLE_EOF), so the lookup of
    // "::$DATA" finds no such stream.
    EXPECT_FALSE(found);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    return;
  }
  // Windows: the unnamed stream is the file's data; a named one it lacks is not found.
  ASSERT_TRUE(found) << GetLastError();
  EXPECT_TRUE(info.alternate_stream);
  EXPECT_EQ(info.size, 5u);
  EXPECT_FALSE(FindFileInfo(&info, (path + L":missing").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
