// Tests of FindFileInfo on real files and folders, with fake stream functions for the
// alternate-stream case (Linux has no alternate data streams).
#include "fs/FindFileInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/FsTestSupport.h"
#include "fs/StreamFunctions.h"
#include "support/TestSupport.h"

namespace {

using fstest::Wide;

std::basic_string<WCHAR> Name(const FileInfo& info) {
  return std::basic_string<WCHAR>(info.name.data(), info.name.length());
}

uint64_t Ticks(const FILETIME& time) {
  return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// FILETIME ticks of a POSIX time in whole seconds.
uint64_t TicksOfUnixSeconds(int64_t seconds) {
  return static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

void SetTimes(const std::filesystem::path& path, const char* access, const char* modify) {
  ASSERT_EQ(testsupport::RunCommand("touch -h -a -d " + std::string(access) + " " +
                                    testsupport::ShellQuote(path.string())),
            0);
  ASSERT_EQ(testsupport::RunCommand("touch -h -m -d " + std::string(modify) + " " +
                                    testsupport::ShellQuote(path.string())),
            0);
}

// ---------------------------------------------------------------------------------------------
// Fake stream enumeration: lists a fixed set of streams for any base that exists. Its search
// handle is a real directory search of the base, so that FindClose closes it (and the sanitizer
// build reports a search that the lookup leaves open).
struct FakeStream {
  std::basic_string<WCHAR> listed_name;
  int64_t size;
};

struct FakeStreams {
  static inline std::vector<FakeStream> streams;
  static inline std::vector<std::basic_string<WCHAR>> bases_asked;
  static inline std::vector<DWORD> last_error_at_first;
  static inline DWORD first_failure = 0;  // when not 0, FindFirstStreamW fails with it
  static inline size_t next_index = 0;

  static void Reset(std::vector<FakeStream> listed) {
    streams = std::move(listed);
    bases_asked.clear();
    last_error_at_first.clear();
    first_failure = 0;
    next_index = 0;
  }

  static void Fill(LPVOID data) {
    auto* out = static_cast<WIN32_FIND_STREAM_DATA*>(data);
    *out = {};
    out->StreamSize.QuadPart = streams[next_index].size;
    streams[next_index].listed_name.copy(out->cStreamName, MAX_PATH);
    ++next_index;
  }

  static HANDLE WINAPI First(LPCWSTR base, STREAM_INFO_LEVELS level, LPVOID data, DWORD flags) {
    bases_asked.push_back(base);
    last_error_at_first.push_back(GetLastError());
    EXPECT_EQ(level, FindStreamInfoStandard);
    EXPECT_EQ(flags, 0u);
    if (first_failure != 0) {
      SetLastError(first_failure);
      return INVALID_HANDLE_VALUE;
    }
    next_index = 0;
    if (streams.empty()) {
      SetLastError(ERROR_HANDLE_EOF);
      return INVALID_HANDLE_VALUE;
    }
    // Drive bases (C:, C:\) name nothing on Linux: search the working directory instead.
    const std::basic_string<WCHAR> searched =
        base[0] != 0 && base[1] == OLESTR(':') && (base[2] == 0 || base[3] == 0) ? OLESTR(".")
                                                                                 : base;
    WIN32_FIND_DATAW entry;
    HANDLE handle = FindFirstFileW(searched.c_str(), &entry);
    if (handle == INVALID_HANDLE_VALUE)
      return handle;
    Fill(data);
    return handle;
  }

  static BOOL WINAPI Next(HANDLE /*handle*/, LPVOID data) {
    if (next_index >= streams.size()) {
      SetLastError(ERROR_HANDLE_EOF);
      return FALSE;
    }
    Fill(data);
    return TRUE;
  }
};

const std::vector<FakeStream> kFileStreams = {{OLESTR("::$DATA"), 5}, {OLESTR(":s:$DATA"), 10}};

class FindFileInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteFileText(dir_ / "MixedCase.TXT", "12345");
    SetTimes(dir_ / "MixedCase.TXT", "@1500000000", "@1600000000");
    std::filesystem::create_directory(dir_ / "folder");
    SetTimes(dir_ / "folder", "@1400000000", "@1450000000");
    FakeStreams::Reset(kFileStreams);
  }

  std::basic_string<WCHAR> PathOf(const std::string& name) const { return Wide(dir_ / name); }

  testsupport::TempDir dir_;
};

TEST_F(FindFileInfoTest, ExistingFile) {
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, PathOf("MixedCase.TXT").c_str()));
  EXPECT_EQ(Name(info), OLESTR("MixedCase.TXT"));
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(Ticks(info.last_access_time), TicksOfUnixSeconds(1500000000));
  EXPECT_EQ(Ticks(info.last_write_time), TicksOfUnixSeconds(1600000000));
  EXPECT_NE(Ticks(info.creation_time), 0u);
  EXPECT_EQ(info.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY), 0u);
  EXPECT_FALSE(info.alternate_stream);

  // Backslashes separate as slashes do.
  std::basic_string<WCHAR> backslashed = PathOf("MixedCase.TXT");
  backslashed[backslashed.rfind(OLESTR('/'))] = OLESTR('\\');
  FileInfo again;
  ASSERT_TRUE(FindFileInfo(&again, backslashed.c_str()));
  EXPECT_EQ(Name(again), OLESTR("MixedCase.TXT"));
}

TEST_F(FindFileInfoTest, ExistingFolderAndReadOnlyFile) {
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, PathOf("folder").c_str()));
  EXPECT_EQ(Name(info), OLESTR("folder"));
  EXPECT_NE(info.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(Ticks(info.last_write_time), TicksOfUnixSeconds(1450000000));

  std::filesystem::permissions(dir_ / "MixedCase.TXT", std::filesystem::perms::owner_read);
  ASSERT_TRUE(FindFileInfo(&info, PathOf("MixedCase.TXT").c_str()));
  EXPECT_NE(info.attributes & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(FindFileInfoTest, MissingPathsFailWithTheSystemsCode) {
  struct Case {
    std::basic_string<WCHAR> path;
    DWORD error;
  } cases[] = {
      {PathOf("missing.txt"), ERROR_FILE_NOT_FOUND},
      {PathOf("missing/a.txt"), ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    FileInfo info;
    SetLastError(0);
    EXPECT_FALSE(FindFileInfo(&info, c.path.c_str()));
    EXPECT_EQ(GetLastError(), c.error);
  }
  FileInfo info;
  EXPECT_FALSE(FindFileInfo(&info, nullptr));
  EXPECT_FALSE(FindFileInfo(&info, OLESTR("")));
}

TEST_F(FindFileInfoTest, WildcardsAreNotMatched) {
  // The folder has entries that "*" or "?ixedCase.TXT" would match.
  for (const char* name : {"*", "?ixedCase.TXT", "Mixed*", "*:s"}) {
    FileInfo info;
    EXPECT_FALSE(FindFileInfo(&info, PathOf(name).c_str())) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
  }
}

// A wildcard in an earlier component is only a part of the name (one that only Linux allows).
TEST_F(FindFileInfoTest, WildcardInAnEarlierComponentIsPartOfTheName) {
  std::filesystem::create_directory(dir_ / "a*b");
  testsupport::WriteFileText(dir_ / "a*b" / "c", "x");
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, PathOf("a*b\\c").c_str()));
  EXPECT_EQ(Name(info), OLESTR("c"));
}

TEST_F(FindFileInfoTest, SymbolicLinksAreDescribedNotFollowed) {
  std::filesystem::create_symlink(dir_ / "folder", dir_ / "to-folder");
  std::filesystem::create_symlink(dir_ / "MixedCase.TXT", dir_ / "to-file");
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, PathOf("to-file").c_str()));
  EXPECT_EQ(Name(info), OLESTR("to-file"));
  EXPECT_NE(info.attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(info.size, 0u);  // the link's, not the target's 5 bytes
  ASSERT_TRUE(FindFileInfo(&info, PathOf("to-folder").c_str()));
  EXPECT_NE(info.attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  ASSERT_TRUE(FindFileInfo(&info, PathOf("dangling").c_str()));
  EXPECT_EQ(Name(info), OLESTR("dangling"));
  EXPECT_NE(info.attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST_F(FindFileInfoTest, BareDriveRootIsNamedAsWritten) {
  // On Linux "C:\" is the relative folder "C:": make one in the working directory.
  fstest::ScopedWorkingDirectory cwd(dir_.path());
  std::filesystem::create_directory(dir_ / "C:");
  std::filesystem::create_directory(dir_ / "c:");
  SetTimes(dir_ / "C:", "@1400000000", "@1400000000");
  for (const WCHAR* path : {OLESTR("C:\\"), OLESTR("C:/"), OLESTR("c:/")}) {
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, path)) << testsupport::Utf8(path);
    EXPECT_EQ(Name(info), std::basic_string<WCHAR>(path, 2));
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(Ticks(info.last_write_time), 0u);
    EXPECT_EQ(Ticks(info.creation_time), 0u);
    EXPECT_EQ(info.attributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(info.alternate_stream);
  }
  // A root that is not a folder goes on to the plain search, which finds nothing for it.
  FileInfo info;
  EXPECT_FALSE(FindFileInfo(&info, OLESTR("D:\\")));
}

TEST_F(FindFileInfoTest, SingleSlashIsTheRoot) {
  for (const WCHAR* path : {OLESTR("\\"), OLESTR("/")}) {
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, path));
    EXPECT_EQ(info.name.length(), 0u);
    EXPECT_NE(info.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(Ticks(info.last_write_time), 0u);
    EXPECT_EQ(info.size, 0u);
  }
}

// \\server\share is //server/share on Linux, which is the folder /server/share: a TempDir under
// /tmp is the share "name" on the server "tmp".
TEST_F(FindFileInfoTest, NetworkShareNamedWithoutFinalSlash) {
  const std::filesystem::path share = dir_.path();
  ASSERT_EQ(share.parent_path(), std::filesystem::path("/tmp"));
  const std::basic_string<WCHAR> share_name = Wide(share.filename());
  SetTimes(share, "@1300000000", "@1350000000");
  for (const std::basic_string<WCHAR>& path :
       {OLESTR("\\\\tmp\\") + share_name, OLESTR("//tmp/") + share_name}) {
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, path.c_str())) << testsupport::Utf8(path);
    // Described by the share's own "." entry, listed first.
    EXPECT_EQ(Name(info), share_name);
    EXPECT_NE(info.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(Ticks(info.last_write_time), TicksOfUnixSeconds(1350000000));
    EXPECT_FALSE(info.alternate_stream);
  }
  // Something after the share name: a plain search.
  FileInfo info;
  const std::basic_string<WCHAR> inside =
      OLESTR("\\\\tmp\\") + share_name + OLESTR("\\MixedCase.TXT");
  ASSERT_TRUE(FindFileInfo(&info, inside.c_str()));
  EXPECT_EQ(Name(info), OLESTR("MixedCase.TXT"));
  EXPECT_EQ(info.size, 5u);
  // A "share" that is a file: neither the search nor the attributes call it a folder, so the
  // plain search describes the file.
  const std::filesystem::path file_share = share.string() + ".file";
  testsupport::WriteFileText(file_share, "abc");
  const bool found =
      FindFileInfo(&info, (OLESTR("\\\\tmp\\") + Wide(file_share.filename())).c_str());
  const std::basic_string<WCHAR> found_name = Name(info);
  const uint32_t found_attributes = info.attributes;
  std::filesystem::remove(file_share);
  ASSERT_TRUE(found);
  EXPECT_EQ(found_name, Wide(file_share.filename()));
  EXPECT_EQ(found_attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // A missing share.
  EXPECT_FALSE(
      FindFileInfo(&info, (OLESTR("\\\\tmp\\") + share_name + OLESTR("-missing")).c_str()));
}

// A share whose entries cannot be listed (no read permission, refused in an unprivileged child)
// is still a folder by the attribute query: named as the share, with its bits and no times.
TEST_F(FindFileInfoTest, NetworkShareThatCannotBeListed) {
  if (!testsupport::RunsAsRoot())
    GTEST_SKIP() << "needs root, to drop to a user whom the folder refuses";
  const std::filesystem::path share = dir_.path();
  ASSERT_EQ(share.parent_path(), std::filesystem::path("/tmp"));
  std::filesystem::permissions(share, std::filesystem::perms::owner_all |
                                          std::filesystem::perms::others_write |
                                          std::filesystem::perms::others_exec);
  const std::basic_string<WCHAR> share_name = Wide(share.filename());
  const std::basic_string<WCHAR> path = OLESTR("\\\\tmp\\") + share_name;
  const int status = testsupport::RunUnprivileged([&] {
    WIN32_FIND_DATAW entry;
    if (FindFirstFileW((path + OLESTR("\\*")).c_str(), &entry) != INVALID_HANDLE_VALUE)
      return 1;  // not refused: the case is not made
    FileInfo info;
    if (!FindFileInfo(&info, path.c_str()))
      return 2;
    if (Name(info) != share_name || info.attributes != FILE_ATTRIBUTE_DIRECTORY)
      return 3;
    if (Ticks(info.last_write_time) != 0 || Ticks(info.creation_time) != 0 || info.size != 0)
      return 4;
    return info.alternate_stream ? 5 : 0;
  });
  std::filesystem::permissions(share, std::filesystem::perms::owner_all);
  EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------------------------
// Alternate data streams

TEST_F(FindFileInfoTest, NamedStreamOfAFile) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  std::filesystem::permissions(dir_ / "MixedCase.TXT", std::filesystem::perms::owner_read);
  for (const char* part : {":s", ":S:$data", ":s:$DATA"}) {
    FakeStreams::Reset(kFileStreams);
    FileInfo info;
    SetLastError(ERROR_INVALID_FUNCTION);
    const std::basic_string<WCHAR> path = PathOf("MixedCase.TXT") + testsupport::Utf16(part);
    ASSERT_TRUE(FindFileInfo(&info, path.c_str())) << part;
    EXPECT_EQ(Name(info), OLESTR("MixedCase.TXT:s")) << part;
    EXPECT_EQ(info.size, 10u);
    EXPECT_TRUE(info.alternate_stream);
    EXPECT_EQ(Ticks(info.last_write_time), TicksOfUnixSeconds(1600000000));
    EXPECT_EQ(info.attributes, FILE_ATTRIBUTE_READONLY);
    // The base alone is enumerated, with the last error cleared first.
    EXPECT_EQ(FakeStreams::bases_asked,
              std::vector<std::basic_string<WCHAR>>{PathOf("MixedCase.TXT")});
    EXPECT_EQ(FakeStreams::last_error_at_first, std::vector<DWORD>{0});
  }
}

TEST_F(FindFileInfoTest, MainStreamOfAFile) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, (PathOf("MixedCase.TXT") + OLESTR("::$DATA")).c_str()));
  EXPECT_EQ(Name(info), OLESTR("MixedCase.TXT::$DATA"));
  EXPECT_EQ(info.size, 5u);
  EXPECT_TRUE(info.alternate_stream);
}

TEST_F(FindFileInfoTest, StreamOfAFolderLosesTheFolderBit) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  std::filesystem::create_symlink(dir_ / "folder", dir_ / "link");
  for (const char* base : {"folder", "link"}) {
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, (PathOf(base) + OLESTR(":s")).c_str())) << base;
    EXPECT_EQ(Name(info), testsupport::Utf16(base) + OLESTR(":s"));
    EXPECT_EQ(info.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), 0u);
    EXPECT_EQ(info.size, 10u);
  }
}

TEST_F(FindFileInfoTest, StreamsThatAreNotThere) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  struct Case {
    const char* what;
    std::vector<FakeStream> listed;
    DWORD first_failure;
    DWORD error;
  } cases[] = {
      {"no such stream", kFileStreams, 0, ERROR_FILE_NOT_FOUND},
      {"no stream at all", {}, 0, ERROR_FILE_NOT_FOUND},
      {"enumeration refused", kFileStreams, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    FakeStreams::Reset(c.listed);
    FakeStreams::first_failure = c.first_failure;
    FileInfo info;
    EXPECT_FALSE(FindFileInfo(&info, (PathOf("MixedCase.TXT") + OLESTR(":nosuch")).c_str()))
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST_F(FindFileInfoTest, MissingStreamFunctions) {
  // The loaded slots: Linux has no stream enumeration, so both stay null.
  EXPECT_EQ(LoadedStreamFunctions().find_first, nullptr);
  EXPECT_EQ(LoadedStreamFunctions().find_next, nullptr);
  FileInfo info;
  SetLastError(0);
  EXPECT_FALSE(FindFileInfo(&info, (PathOf("MixedCase.TXT") + OLESTR(":s")).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));

  // Only the first function: a stream listed first is found, a later one cannot be reached.
  ScopedStreamFunctionsForTesting first_only({&FakeStreams::First, nullptr});
  ASSERT_TRUE(FindFileInfo(&info, (PathOf("MixedCase.TXT") + OLESTR("::$DATA")).c_str()));
  EXPECT_EQ(Name(info), OLESTR("MixedCase.TXT::$DATA"));
  EXPECT_FALSE(FindFileInfo(&info, (PathOf("MixedCase.TXT") + OLESTR(":s")).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

TEST_F(FindFileInfoTest, StreamOfAMissingBaseIsSearchedPlainly) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  FileInfo info;
  EXPECT_FALSE(FindFileInfo(&info, (PathOf("missing") + OLESTR(":s")).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(FakeStreams::bases_asked.empty());
  // Linux allows colons in names: the whole path is then an ordinary file.
  testsupport::WriteFileText(dir_ / "plain:s", "abc");
  ASSERT_TRUE(FindFileInfo(&info, PathOf("plain:s").c_str()));
  EXPECT_EQ(Name(info), OLESTR("plain:s"));
  EXPECT_EQ(info.size, 3u);
  EXPECT_FALSE(info.alternate_stream);
  EXPECT_TRUE(FakeStreams::bases_asked.empty());
}

TEST_F(FindFileInfoTest, PathsWithoutAStreamPart) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  fstest::ScopedWorkingDirectory cwd(dir_.path());
  testsupport::WriteFileText(dir_ / "file:", "1");
  testsupport::WriteFileText(dir_ / "a:b", "12");
  std::filesystem::create_directory(dir_ / "d:x");
  testsupport::WriteFileText(dir_ / "d:x" / "c", "123");
  struct Case {
    const WCHAR* path;
    const WCHAR* name;
    uint64_t size;
  } cases[] = {{OLESTR("file:"), OLESTR("file:"), 1},
               {OLESTR("a:b"), OLESTR("a:b"), 2},
               {OLESTR("d:x\\c"), OLESTR("c"), 3}};
  for (const Case& c : cases) {
    FileInfo info;
    ASSERT_TRUE(FindFileInfo(&info, c.path)) << testsupport::Utf8(c.path);
    EXPECT_EQ(Name(info), c.name);
    EXPECT_EQ(info.size, c.size);
    EXPECT_FALSE(info.alternate_stream);
  }
  EXPECT_TRUE(FakeStreams::bases_asked.empty());
}

TEST_F(FindFileInfoTest, StreamsOfADriveAndItsRoot) {
  ScopedStreamFunctionsForTesting fake({&FakeStreams::First, &FakeStreams::Next});
  fstest::ScopedWorkingDirectory cwd(dir_.path());
  struct Case {
    const WCHAR* path;
    const WCHAR* base;
    const WCHAR* name;
  } cases[] = {{OLESTR("C::s"), OLESTR("C:"), OLESTR("C::s")},
               {OLESTR("C:\\:s"), OLESTR("C:\\"), OLESTR(":s")}};
  for (const Case& c : cases) {
    FakeStreams::Reset(kFileStreams);
    FileInfo info;
    // The drive is not looked up: no folder "C:" exists here.
    ASSERT_TRUE(FindFileInfo(&info, c.path)) << testsupport::Utf8(c.path);
    EXPECT_EQ(FakeStreams::bases_asked, std::vector<std::basic_string<WCHAR>>{c.base});
    EXPECT_EQ(Name(info), c.name);
    EXPECT_EQ(info.attributes, 0u);
    EXPECT_EQ(Ticks(info.last_write_time), 0u);
    EXPECT_EQ(info.size, 10u);
    EXPECT_TRUE(info.alternate_stream);
  }
  // With a forward slash the base is looked up, as a drive root: here a read-only folder "C:".
  std::filesystem::create_directory(dir_ / "C:");
  std::filesystem::permissions(
      dir_ / "C:", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  FakeStreams::Reset(kFileStreams);
  FileInfo info;
  ASSERT_TRUE(FindFileInfo(&info, OLESTR("C:/:s")));
  EXPECT_EQ(FakeStreams::bases_asked, std::vector<std::basic_string<WCHAR>>{OLESTR("C:/")});
  EXPECT_EQ(Name(info), OLESTR("C::s"));
  EXPECT_EQ(info.attributes, FILE_ATTRIBUTE_READONLY);
  std::filesystem::permissions(dir_ / "C:", std::filesystem::perms::owner_all);
}

}  // namespace
