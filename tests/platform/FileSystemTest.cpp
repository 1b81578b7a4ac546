// Tests of the directory search, attributes, folder creation, removal and _waccess on real files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "orvplatform/Win32Api.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::Utf16;

// Runs the platform layer's file calls on real files in temporary folders and checks the results,
// the Windows error codes and, through std::filesystem or stat, what is on disk. Wide turns a path
// into the UTF-16 text that those calls take. Tests on the fixture start from a small known tree,
// while the name mapping tests start from an empty folder because they compare whole listings. A
// search goes in a fixed order: FindFirstFileW yields the first entry, FindNextFileW the others
// until it fails, and FindClose ends it.
std::u16string Wide(const fs::path& path) {
  return Utf16(path.string());
}

// A folder with a file, a subfolder and links to each and to nothing.
class FileSystemTest : public testing::Test {
 protected:
  // The folder search test compares the full listing with a fixed set, so an entry added here has
  // to be added there too.
  void SetUp() override {
    testsupport::WriteFileText(dir_ / "file.txt", "12345");
    fs::create_directory(dir_ / "sub");
    fs::create_symlink(dir_ / "file.txt", dir_ / "file-link");
    fs::create_symlink(dir_ / "sub", dir_ / "sub-link");
    fs::create_symlink(dir_ / "nothing", dir_ / "dangling");
  }
  // gtest builds a new fixture object for each test, so changes made by one test do not reach the
  // next.
  TempDir dir_;
};

// Asks for the attributes in two ways, by GetFileAttributesW and by a search for the literal name,
// and expects the same answer. A link to a folder has both the link and the folder bit, while a
// dangling link has no target to take a folder bit from.
TEST_F(FileSystemTest, AttributesDescribeLinksWithoutFollowingThem) {
  struct Case {
    const char* name;
    DWORD attributes;
  };
  const Case cases[] = {
      {"file.txt", FILE_ATTRIBUTE_NORMAL},
      {"sub", FILE_ATTRIBUTE_DIRECTORY},
      {"file-link", FILE_ATTRIBUTE_REPARSE_POINT},
      {"sub-link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileAttributesW(Wide(dir_ / c.name).c_str()), c.attributes) << c.name;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(Wide(dir_ / c.name).c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.name;
    EXPECT_EQ(std::u16string(data.cFileName), Utf16(c.name));
    SetLastError(0);
    // A literal name matches one entry, so the second step ends the search with the code for a
    // finished listing.
    EXPECT_FALSE(FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
  }
}

TEST_F(FileSystemTest, LiteralSearchReportsTheEntry) {
  WIN32_FIND_DATAW data;
  // Backslashes separate as slashes do.
  std::u16string path = Wide(dir_.path()) + u"\\file.txt";
  const HANDLE find = FindFirstFileW(path.c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  struct stat status;
  ASSERT_EQ(stat((dir_ / "file.txt").c_str(), &status), 0);
  // The same conversion is applied to the time that stat reports, down to the nanoseconds.
  // FILETIME splits its 64-bit tick count, so both halves are compared.
  const FILETIME write_time =
      orvplatform::FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, write_time.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, write_time.dwHighDateTime);
  EXPECT_TRUE(FindClose(find));
}

TEST_F(FileSystemTest, FolderSearchListsDotFirstAndEveryEntry) {
  WIN32_FIND_DATAW data;
  const std::u16string pattern = Wide(dir_.path()) + u"\\*";
  const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u".");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  // A set, because a directory lists its entries in no fixed order. The "." went to the first call
  // and is absent here, while ".." comes through the loop.
  std::set<std::u16string> names;
  while (FindNextFileW(find, &data))
    names.insert(data.cFileName);
  // The loop stops on any failure; this code tells a complete listing from one that broke off.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  EXPECT_EQ(names, (std::set<std::u16string>{u"..", u"file.txt", u"sub", u"file-link", u"sub-link",
                                             u"dangling"}));
  // "folder/*" and "folder\*.*" are the same search; other wildcards are literal characters.
  for (const char16_t* suffix : {u"/*", u"\\*.*"}) {
    const HANDLE again = FindFirstFileW((Wide(dir_ / "sub") + suffix).c_str(), &data);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u".");
    EXPECT_TRUE(FindClose(again));
  }
  SetLastError(0);
  // As a wildcard, "fil?.txt" would match file.txt; taken literally, it names nothing.
  EXPECT_EQ(FindFirstFileW((Wide(dir_.path()) + u"/fil?.txt").c_str(), &data),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystemTest, DotsResolveInTheTextAsOnWindows) {
  fs::create_directories(dir_ / "deep" / "inner");
  // The kernel would take "jump/.." as "deep", which holds no file.txt. Finding the file through
  // that path shows that ".." was removed from the text before the kernel saw it.
  fs::create_symlink(dir_ / "deep" / "inner", dir_ / "jump");
  const std::u16string base = Wide(dir_.path());
  // ".." after a link is the link's folder, not its target's parent.
  EXPECT_EQ(GetFileAttributesW((base + u"/jump/../file.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  // A missing folder before ".." is never looked at.
  const HANDLE file =
      CreateFileW((base + u"\\missing\\..\\.\\made").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // "missing\..\.\made" shrinks to "made", so the open succeeds although "missing" does not exist.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(fs::exists(dir_ / "made"));
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((base + u"/sub/.").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The trailing "." is dropped too, so the search reports the folder by its name and not as ".".
  EXPECT_EQ(std::u16string(data.cFileName), u"sub");
  EXPECT_TRUE(FindClose(find));
}

// Runs each bad path through both the search and the attribute call, which have to agree on the
// code.
TEST_F(FileSystemTest, MissingNamesGiveWindowsCodes) {
  struct Case {
    std::u16string path;
    DWORD error;
  };
  // If just the last part is missing, the file is not found; if a parent is missing or is a file,
  // the path is not found. In "missing\*" the folder to be listed is itself the parent, hence the
  // path code. The 300-byte name is over the 255 bytes that Linux file systems commonly allow for
  // one name.
  const Case cases[] = {
      {Wide(dir_ / "missing"), ERROR_FILE_NOT_FOUND},
      {Wide(dir_ / "missing" / "x"), ERROR_PATH_NOT_FOUND},
      {Wide(dir_ / "file.txt" / "x"), ERROR_PATH_NOT_FOUND},
      {Wide(dir_ / "missing") + u"\\*", ERROR_PATH_NOT_FOUND},
      {u"", ERROR_PATH_NOT_FOUND},
      {Wide(dir_ / std::string(300, 'n')), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAW data;
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(c.path.c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << testsupport::Utf8(c.path);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error) << testsupport::Utf8(c.path);
  }
  SetLastError(0);
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileSystemTest, UnpairedSurrogateSurvivesTheTripToANameAndBack) {
  // A lone lead surrogate has no UTF-8 form. WTF-8 writes it by the three-byte pattern anyway:
  // 0xD800 splits into the bits 1101, 100000 and 000000, which give ED A0 80. Replacing it with
  // U+FFFD would make different lone surrogates share one name.
  const std::u16string name = u"x\xD800y";
  const std::u16string path = Wide(dir_.path()) + u"/" + name;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  // On disk it is the WTF-8 form, apart from the name with U+FFFD in its place.
  EXPECT_TRUE(fs::exists(dir_ / "x\xED\xA0\x80y"));
  EXPECT_FALSE(fs::exists(dir_ / "x\xEF\xBF\xBDy"));
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(path.c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), name);
  EXPECT_TRUE(FindClose(find));
}

// Every byte string is a name that lists as a text that names it again: bytes that start no
// UTF-8 sequence come back as the escape units U+DC80 to U+DCFF, and a three-byte lead surrogate
// before a trail unit is escaped too, so that it never reads as the pair of another name.
TEST_F(FileSystemTest, EveryPosixNameListsAsATextThatNamesIt) {
  // `bytes` is the name as it stands on disk and `text` the name that the listing has to give for
  // it.
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // An escape is 0xDC00 plus the byte, so FF lists as U+DCFF and a cut-off C3 as U+DCC3. The bytes
  // ED B3 BF spell U+DCFF itself; read as that unit they would list just like a raw FF, so each
  // byte is escaped. ED A0 BD ED B8 80 spell U+D83D and U+DE00, which together are U+1F600, a
  // character whose own name is F0 9F 98 80; escaping the lead's three bytes keeps the two names
  // apart.
  const Case cases[] = {
      {"bad\xFF", u"bad\xDCFF"},
      {"latin1-\xE9t\xE9", u"latin1-\xDCE9t\xDCE9"},
      {"cut-\xC3", u"cut-\xDCC3"},
      {"overlong-\xC0\xAF", u"overlong-\xDCC0\xDCAF"},
      {"escape-form-\xED\xB3\xBF", u"escape-form-\xDCED\xDCB3\xDCBF"},
      {"pair\xED\xA0\xBD\xED\xB8\x80", u"pair\xDCED\xDCA0\xDCBD\xDE00"},
      {"lead-then-escape\xED\xA0\x80\xFF", u"lead-then-escape\xDCED\xDCA0\xDC80\xDCFF"},
      {"lone-lead\xED\xA0\x80", u"lone-lead\xD800"},
      {"lone-trail\xED\xB8\x80", u"lone-trail\xDE00"},
      {"valid-\xC3\xA9", u"valid-\u00E9"},
  };
  // Each file holds its own name as its content, so that reading it later tells which file was
  // opened.
  for (const Case& c : cases)
    testsupport::WriteFileText(dir_ / c.bytes, c.bytes);
  WIN32_FIND_DATAW data;
  const HANDLE all = FindFirstFileW((Wide(dir_.path()) + u"/*").c_str(), &data);
  ASSERT_NE(all, INVALID_HANDLE_VALUE);
  std::set<std::u16string> names;
  while (FindNextFileW(all, &data))
    names.insert(data.cFileName);
  EXPECT_TRUE(FindClose(all));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Not fatal, so that the open below is still tried when the listing lacks the text.
    EXPECT_TRUE(names.count(c.text));
    // The listed text opens the very file.
    const std::u16string path = Wide(dir_.path()) + u"/" + c.text;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    // Roomy enough for the longest content here, the 20 bytes of the "lead-then-escape" name.
    char buffer[64] = {};
    DWORD count = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof(buffer), &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), c.bytes);
    EXPECT_TRUE(CloseHandle(file));
  }
}

// Escape units that would read back as something else name no file: U+DCC3 U+DCA9 would be the
// bytes of "\u00E9", and U+DCED U+DCA0 U+DC80 those of a lone U+D800, merging two texts.
TEST_F(FileSystemTest, TextsThatWouldNameAnotherTextsFileNameNone) {
  // Both files that a plain byte-by-byte reading of the escapes would reach exist beforehand, so a
  // mapping that merged texts would find them.
  testsupport::WriteFileText(dir_ / "\xC3\xA9", "");
  testsupport::WriteFileText(dir_ / "\xED\xA0\x80", "");
  for (const std::u16string& text :
       {std::u16string(u"\xDCC3\xDCA9"), std::u16string(u"\xDCED\xDCA0\xDC80")}) {
    const std::u16string path = Wide(dir_.path()) + u"/" + text;
    SetLastError(0);
    // CREATE_ALWAYS works whether or not the file exists, which leaves the name itself as the
    // reason for a refusal.
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  }
  // file_size throws if the file is gone, so this also shows that it is still there.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "\xC3\xA9"), 0u);
}

// Many texts made of the units where the mapping has its edges: each one that names a file
// names its own (CREATE_NEW never finds another text's file), and lists as itself.
TEST(NameMappingTest, AcceptedTextsNeverMergeAndListAsThemselves) {
  // A folder without the fixture's entries, as the listing at the end must equal the set of made
  // names exactly.
  TempDir dir;
  // The units are both ends of the lead range, the first trail unit, the units just below and
  // above the escapes U+DC80 to U+DCFF, and escapes that can spell a sequence: DCC3 DCA9 would be
  // the bytes of U+00E9, and DCED DCB2 DC80 those of U+DC80, an escape unit itself.
  const char16_t units[] = {u'a',   0x00E9, 0xD800, 0xDBFF, 0xDC00, 0xDC7F, 0xDC80,
                            0xDCA0, 0xDCA9, 0xDCB2, 0xDCC3, 0xDCED, 0xDCFF, 0xDE00};
  // A fixed start makes the same texts on every run, so a failure can be repeated.
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so the upper half is used.
    return state >> 16;
  };
  std::set<std::u16string> made;
  for (int i = 0; i < 400; ++i) {
    std::u16string text;
    // One to five units. The text is not empty, and with no dot among the units it cannot be "."
    // or "..".
    const size_t length = 1 + next() % 5;
    for (size_t j = 0; j < length; ++j)
      text.push_back(units[next() % (sizeof(units) / sizeof(units[0]))]);
    // A text drawn twice would find its own file with CREATE_NEW, which is no merge, so it is
    // skipped.
    if (made.count(text) != 0)
      continue;
    const std::u16string path = Wide(dir.path()) + u"/" + text;
    SetLastError(0);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // A refusal is accepted for an invalid name alone. A code for an existing file would mean
      // that another text already maps to the same name, and fails here.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
      continue;
    }
    EXPECT_TRUE(CloseHandle(file));
    made.insert(text);
  }
  // Guards against passing for lack of trials: a mapping that refused nearly every text would keep
  // the other checks happy.
  EXPECT_GT(made.size(), 200u);
  WIN32_FIND_DATAW data;
  const HANDLE all = FindFirstFileW((Wide(dir.path()) + u"/*").c_str(), &data);
  ASSERT_NE(all, INVALID_HANDLE_VALUE);
  std::set<std::u16string> listed;
  while (FindNextFileW(all, &data)) {
    // The first call took ".", so ".." is the one entry left that the test did not make.
    if (std::u16string(data.cFileName) != u"..")
      listed.insert(data.cFileName);
  }
  EXPECT_TRUE(FindClose(all));
  // Equality works both ways: no made name is missing from the listing or changed in it, and
  // nothing else turned up.
  EXPECT_EQ(listed, made);
}

// Byte strings made of the bytes where the mapping has its edges: every one lists as a text
// that opens it again.
TEST(NameMappingTest, EveryByteStringComesBack) {
  TempDir dir;
  // The bytes can form whole sequences, such as C3 A9, surrogates in three-byte form, such as ED
  // A0 80, and four-byte sequences that begin with F0 9F, as well as all manner of cut-off ones.
  // FF occurs in no UTF-8 text. Neither a slash nor a zero is among them, so every string drawn is
  // a legal POSIX name.
  const char bytes[] = {'a',    '\x80', '\x83', '\xA0', '\xA9', '\xB2',
                        '\xBF', '\xC3', '\xED', '\xF0', '\x9F', '\xFF'};
  uint32_t state = 777;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  // Names drawn twice fall together here, so each file is written once.
  std::set<std::string> names;
  for (int i = 0; i < 300; ++i) {
    std::string name;
    const size_t length = 1 + next() % 6;
    for (size_t j = 0; j < length; ++j)
      name.push_back(bytes[next() % sizeof(bytes)]);
    names.insert(name);
  }
  // The content is the name again, which lets the contents read back stand for the names that were
  // opened.
  for (const std::string& name : names)
    testsupport::WriteFileText(dir / name, name);
  WIN32_FIND_DATAW data;
  const HANDLE all = FindFirstFileW((Wide(dir.path()) + u"/*").c_str(), &data);
  ASSERT_NE(all, INVALID_HANDLE_VALUE);
  std::set<std::string> opened;
  while (FindNextFileW(all, &data)) {
    const std::u16string text = data.cFileName;
    if (text == u"..")
      continue;
    const HANDLE file =
        CreateFileW((Wide(dir.path()) + u"/" + text).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    // Names have at most 6 bytes, so one read gets the whole content.
    char buffer[16] = {};
    DWORD count = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof(buffer), &count, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    opened.insert(std::string(buffer, count));
  }
  EXPECT_TRUE(FindClose(all));
  // A text that opened another name's file would add that name a second time and leave its own
  // out, so the sets would differ.
  EXPECT_EQ(opened, names);
}

// Follows one file through the modes 0664, 0444 and 0644, then tries the same attribute on a link
// and on a folder.
TEST_F(FileSystemTest, ReadOnlyMapsToTheWriteBits) {
  const std::u16string path = Wide(dir_ / "file.txt");
  ASSERT_TRUE(fs::exists(dir_ / "file.txt"));
  // The group's write bit is set on purpose: read-only has to clear it along with the owner's,
  // which gives 0444.
  chmod((dir_ / "file.txt").c_str(), 0664);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(fs::status(dir_ / "file.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The archive bit was accepted above but is not kept, so it does not come back.
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_READONLY);
  // Windows refuses to delete a read-only file.
  SetLastError(0);
  // On Linux, removing a name depends on the folder's permissions and not on the file's, so a bare
  // unlink would succeed here; the refusal has to come from the platform layer.
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  // Making the file writable again gives the write bit back to the owner alone: 0644, not the 0664
  // it began with.
  EXPECT_EQ(fs::status(dir_ / "file.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  // A link keeps its target's mode as it was.
  ASSERT_TRUE(SetFileAttributesW(Wide(dir_ / "file-link").c_str(), FILE_ATTRIBUTE_READONLY));
  // The call on the link succeeded, yet the file behind it is still writable.
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  // A folder stays writable, as a read-only folder on Windows does.
  ASSERT_TRUE(SetFileAttributesW(Wide(dir_ / "sub").c_str(),
                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
  // The request is accepted but has no effect, so files can still be made in the folder.
  EXPECT_EQ(GetFileAttributesW(Wide(dir_ / "sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  SetLastError(0);
  EXPECT_FALSE(SetFileAttributesW(Wide(dir_ / "missing").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystemTest, CreateDirectoryGivesWindowsCodes) {
  // The umask belongs to the whole process, so it is fixed for this one call and then put back.
  // With 022, a folder asked for with 0777 gets 0755.
  const mode_t old_mask = umask(022);
  EXPECT_TRUE(CreateDirectoryW(Wide(dir_ / "new").c_str(), nullptr));
  umask(old_mask);
  struct stat status;
  ASSERT_EQ(stat((dir_ / "new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  struct Case {
    const char* name;
    DWORD error;
  };
  // A file in the way counts as existing just as a folder does. A file where a parent folder
  // should be gives the same code as a missing parent. The first row relies on the folder made
  // above.
  const Case cases[] = {{"new", ERROR_ALREADY_EXISTS},
                        {"file.txt", ERROR_ALREADY_EXISTS},
                        {"missing/x", ERROR_PATH_NOT_FOUND},
                        {"file.txt/x", ERROR_PATH_NOT_FOUND}};
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(Wide(dir_ / c.name).c_str(), nullptr)) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST_F(FileSystemTest, DeleteFileRemovesFilesAndLinksOnly) {
  EXPECT_TRUE(DeleteFileW(Wide(dir_ / "file-link").c_str()));
  // fs::exists on the path itself would follow a link; symlink_status asks about the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "file-link")));
  EXPECT_TRUE(fs::exists(dir_ / "file.txt"));
  // A link to a folder is a directory link, which Windows' DeleteFileW refuses as a folder.
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(Wide(dir_ / "sub-link").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::is_symlink(dir_ / "sub-link"));
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  // With no target to make it a directory link, a dangling link is deleted like a file.
  EXPECT_TRUE(DeleteFileW(Wide(dir_ / "dangling").c_str()));
  EXPECT_TRUE(DeleteFileW(Wide(dir_ / "file.txt").c_str()));
  EXPECT_FALSE(fs::exists(dir_ / "file.txt"));
  struct Case {
    const char* name;
    DWORD error;
  };
  // The "file.txt" row relies on the deletion just above. A folder is refused with the same code
  // as a link to one.
  const Case cases[] = {{"sub", ERROR_ACCESS_DENIED},
                        {"file.txt", ERROR_FILE_NOT_FOUND},
                        {"missing/x", ERROR_PATH_NOT_FOUND}};
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(Wide(dir_ / c.name).c_str())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
}

TEST_F(FileSystemTest, RefusalsWithoutPermissionAreAccessDenied) {
  fs::create_directory(dir_ / "locked");
  testsupport::WriteFileText(dir_ / "locked" / "inside", "x");
  // The outer folder is opened to everyone so that the unprivileged user can reach "locked", which
  // nobody may write to. Making and deleting entries needs write permission on the folder that
  // holds them.
  fs::permissions(dir_.path(), fs::perms::all);
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const std::u16string inside = Wide(dir_ / "locked" / "inside");
  const std::u16string new_folder = Wide(dir_ / "locked" / "new");
  // Each step returns its own number, so a failure shows which check went wrong; 0 means that
  // every step behaved.
  const int result = testsupport::RunUnprivileged([&] {
    // Root passes the permission checks, so none of the refusals below would happen.
    if (geteuid() == 0)
      return 10;  // Not refused: the case would prove nothing.
    if (CreateDirectoryW(new_folder.c_str(), nullptr))
      return 1;
    if (GetLastError() != ERROR_ACCESS_DENIED)
      return 2;
    if (DeleteFileW(inside.c_str()))
      return 3;
    if (GetLastError() != ERROR_ACCESS_DENIED)
      return 4;
    // Mode 2 asks for writing and mode 4, below, for reading. _waccess reports through errno and
    // not through the last error, and the same file has to be readable while refusing writes.
    if (_waccess(inside.c_str(), 2) != -1 || errno != EACCES)
      return 5;
    if (_waccess(inside.c_str(), 4) != 0)
      return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(FileSystemTest, WideAccess) {
  // Mode 0 asks just whether the name exists; 6 is 4 for reading plus 2 for writing.
  EXPECT_EQ(_waccess(Wide(dir_ / "file.txt").c_str(), 0), 0);
  EXPECT_EQ(_waccess(Wide(dir_ / "sub").c_str(), 6), 0);
  errno = 0;
  EXPECT_EQ(_waccess(Wide(dir_ / "missing").c_str(), 0), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  // The file exists, so the refusal is about the mode: 1 is not among the values that _waccess
  // takes, although POSIX access() would read it as a question about execution.
  EXPECT_EQ(_waccess(Wide(dir_ / "file.txt").c_str(), 1), -1);
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
