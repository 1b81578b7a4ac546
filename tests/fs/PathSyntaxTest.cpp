// Tests of the path syntax functions: tables of paths, the inputs to reject included.
#include "fs/PathSyntax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A heap copy of exactly the text and its terminator, so that the sanitizer build catches any
// read past the terminator.
class ExactText {
 public:
  // The text must not be null, because its length is measured by reading up to the terminator. The
  // null cases below therefore call the functions directly, without this class.
  explicit ExactText(const WCHAR* text) {
    // The length leaves out the terminator, so one unit more is allocated and copied: "C:" has 2
    // units and gets a block of 3. A larger block would let a read past the end go unnoticed.
    const size_t units = std::char_traits<WCHAR>::length(text);
    units_.reset(new WCHAR[units + 1]);
    std::memcpy(units_.get(), text, (units + 1) * sizeof(WCHAR));
  }
  // The pointer is good only while this object lives. The helpers below use a temporary, which
  // lasts until the full expression with the call has ended.
  const WCHAR* get() const { return units_.get(); }

 private:
  // The array form releases the block with delete[], which must match the new[] in the
  // constructor.
  std::unique_ptr<WCHAR[]> units_;
};

// Makes a path printable for failure messages. Each unit from 0x80 up becomes one question mark,
// so a full-width A before ":\x" prints as "?:\x" and different paths can print alike.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text)
    out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

// The expected value is signed and 64 bits wide, so that one table type serves both the lengths,
// where 0 means no match, and the indexes, where -1 does.
struct NumberCase {
  const WCHAR* path;
  int64_t expected;
};

struct TestCase {
  const WCHAR* path;
  bool expected;
};

// Calls the function on an exact-size copy of each path and compares the result as int64_t, which
// lets functions with unsigned and signed results share the helper. The message names the path,
// since every row fails on the same source line.
template <typename Function>
void ExpectNumbers(Function function, std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(static_cast<int64_t>(function(ExactText(c.path).get())), c.expected)
        << "path: " << Narrow(c.path);
  }
}

// Does the same as ExpectNumbers for functions that answer yes or no.
template <typename Function>
void ExpectTests(Function function, std::initializer_list<TestCase> cases) {
  for (const TestCase& c : cases) {
    EXPECT_EQ(function(ExactText(c.path).get()), c.expected) << "path: " << Narrow(c.path);
  }
}

// The two escapes are Unicode look-alikes, the division slash and the full-width slash, which must
// not separate components. The terminator must not count either, or the end of a text could pass
// for a separator.
TEST(PathSyntaxTest, IsSlash) {
  EXPECT_TRUE(IsSlash(OLESTR('\\')));
  EXPECT_TRUE(IsSlash(OLESTR('/')));
  for (WCHAR unit :
       {OLESTR('\0'), OLESTR('a'), OLESTR(':'), OLESTR('|'), OLESTR('\u2215'), OLESTR('\uFF0F')})
    EXPECT_FALSE(IsSlash(unit));
}

// The length includes the slash that ends the root, and a root without that slash gives 0. For
// "\\server\share\dir" it is 2 + 6 + 1 + 5 + 1 = 15, and the longer "\\?\UNC\" prefix makes it 8 +
// 13 = 21. "UNCX" is no share prefix but an ordinary first component, so the root is 4 + 4 + 1 =
// 9.
TEST(PathSyntaxTest, RootLength) {
  ExpectNumbers(RootLength, {
                                {OLESTR("C:\\dir\\file.txt"), 3},
                                {OLESTR("c:/"), 3},
                                {OLESTR("C:file"), 0},
                                {OLESTR("C:"), 0},
                                {OLESTR("\\"), 1},
                                {OLESTR("/dir"), 1},
                                {OLESTR("dir\\file"), 0},
                                {OLESTR(""), 0},
                                {OLESTR("1:\\x"), 0},
                                // Network shares.
                                {OLESTR("\\\\server\\share\\dir"), 15},
                                {OLESTR("\\\\server\\share\\"), 15},
                                {OLESTR("//server/share/x"), 15},
                                {OLESTR("\\/server/share\\x"), 15},
                                {OLESTR("\\\\server\\share"), 0},
                                {OLESTR("\\\\server"), 0},
                                {OLESTR("\\\\server\\"), 0},
                                {OLESTR("\\\\"), 0},
                                {OLESTR("\\\\\\x\\y"), 5},  // empty server name
                                // Devices and extended paths.
                                {OLESTR("\\\\.\\COM1"), 4},
                                {OLESTR("//./COM1"), 4},
                                {OLESTR("\\\\.\\"), 4},
                                {OLESTR("\\\\."), 0},
                                {OLESTR("\\\\?\\C:\\dir"), 7},
                                {OLESTR("//?/C:/dir"), 7},
                                {OLESTR("\\\\?\\C:"), 0},
                                {OLESTR("\\\\?\\"), 0},
                                {OLESTR("\\\\?"), 0},
                                {OLESTR("\\\\?\\Volume{x}\\a"), 14},
                                {OLESTR("\\\\?\\UNC\\server\\share\\dir"), 21},
                                {OLESTR("\\\\?\\unc/server/share/"), 21},
                                {OLESTR("\\\\?\\unc\\server\\share"), 0},
                                {OLESTR("\\\\?\\UNC\\server"), 0},
                                {OLESTR("\\\\?\\UNC\\"), 0},
                                {OLESTR("\\\\?\\UNCX\\a"), 9},
                                {OLESTR("\\\\?\\UNC"), 0},
                            });
  EXPECT_EQ(RootLength(nullptr), 0u);
}

// "\\?\UNC\s\h\" gives 8 + 2 + 2 = 12. Without the final slash the result is 0, not the 8 that
// would come from taking "UNC\" as an ordinary first component like "Volume{x}\".
TEST(PathSyntaxTest, ExtendedRootLength) {
  ExpectNumbers(ExtendedRootLength, {
                                        {OLESTR("\\\\?\\C:\\dir"), 7},
                                        {OLESTR("\\\\?\\Volume{x}\\a"), 14},
                                        {OLESTR("\\\\?\\UNCX\\a"), 9},
                                        {OLESTR("\\\\?\\UNC\\s\\h\\"), 12},
                                        // A share without its final slash: no fallback.
                                        {OLESTR("\\\\?\\UNC\\s\\h"), 0},
                                        {OLESTR("\\\\?\\C:"), 0},
                                        // Not an extended path at all.
                                        {OLESTR("C:\\x"), 0},
                                        {OLESTR("ab"), 0},
                                        {OLESTR(""), 0},
                                    });
}

// Counts from the start of the path through the slash after the server name: 2 + 6 + 1 = 9, or 8 +
// 6 + 1 = 15 with the extended prefix. The "." and "?" of device and extended paths must not be
// taken for server names.
TEST(PathSyntaxTest, UncServerLength) {
  ExpectNumbers(UncServerLength, {
                                     {OLESTR("\\\\server\\share"), 9},
                                     {OLESTR("//server/share"), 9},
                                     {OLESTR("\\\\?\\UNC\\server\\share"), 15},
                                     {OLESTR("\\\\?\\unc/server/"), 15},
                                     {OLESTR("\\\\server"), 0},
                                     {OLESTR("\\\\.\\x"), 0},
                                     {OLESTR("\\\\?\\C:\\x"), 0},
                                     {OLESTR("\\\\?\\UNC\\server"), 0},
                                     {OLESTR("\\\\\\x"), 3},  // an empty server name is not refused
                                     {OLESTR("\\x\\y"), 0},
                                     {OLESTR("x\\\\y\\"), 0},
                                     {OLESTR("\\"), 0},
                                     {OLESTR(""), 0},
                                 });
  EXPECT_EQ(UncServerLength(nullptr), 0u);
}

// The input here starts at the server name, with no leading slashes, and the count runs through
// the slash after the share: 6 + 1 + 5 + 1 = 13. Both slashes are required, so "server\share"
// gives 0.
TEST(PathSyntaxTest, UncShareLength) {
  ExpectNumbers(UncShareLength, {
                                    {OLESTR("server\\share\\dir"), 13},
                                    {OLESTR("server/share/"), 13},
                                    {OLESTR("server\\share"), 0},
                                    {OLESTR("server"), 0},
                                    {OLESTR("\\\\"), 2},  // empty names are not refused
                                    {OLESTR(""), 0},
                                });
}

// The characters "@", "[", "`" and "{" stand directly before and after the ASCII ranges A-Z and
// a-z, so they catch a range check that is off by one. The one-unit and empty texts check that the
// second unit is not read past the terminator.
TEST(PathSyntaxTest, DriveLetters) {
  ExpectTests(HasDriveLetter, {
                                  {OLESTR("C:\\x"), true},
                                  {OLESTR("z:"), true},
                                  {OLESTR("C:file"), true},
                                  {OLESTR("1:\\x"), false},
                                  {OLESTR("\u00e9:\\x"), false},
                                  {OLESTR("\uFF21:\\x"), false},  // a full-width A
                                  {OLESTR("@:"), false},
                                  {OLESTR("[:"), false},
                                  {OLESTR("`:"), false},
                                  {OLESTR("{:"), false},
                                  {OLESTR("C"), false},
                                  {OLESTR(":"), false},
                                  {OLESTR(""), false},
                              });
  // Here text may follow the slash, but the slash itself is required: "C:x" and "C:" are relative
  // to the drive's current folder.
  ExpectTests(StartsWithDriveRoot, {
                                       {OLESTR("C:\\"), true},
                                       {OLESTR("c:/x"), true},
                                       {OLESTR("C:x"), false},
                                       {OLESTR("C:"), false},
                                       {OLESTR("1:\\"), false},
                                   });
  // Nothing may follow the slash here. The extended prefix is accepted before the drive, the
  // device prefix "\\.\" is not.
  ExpectTests(IsBareDriveRoot, {
                                   {OLESTR("C:\\"), true},
                                   {OLESTR("c:/"), true},
                                   {OLESTR("\\\\?\\C:\\"), true},
                                   {OLESTR("//?/c:/"), true},
                                   {OLESTR("C:\\x"), false},
                                   {OLESTR("C:"), false},
                                   {OLESTR("\\\\?\\C:"), false},
                                   {OLESTR("\\\\?\\C:\\x"), false},
                                   {OLESTR("\\\\.\\C:\\"), false},
                                   {OLESTR("\\\\?\\"), false},
                                   {OLESTR("1:\\"), false},
                                   {OLESTR(""), false},
                               });
  EXPECT_FALSE(HasDriveLetter(nullptr));
  EXPECT_FALSE(IsBareDriveRoot(nullptr));
}

TEST(PathSyntaxTest, ExtendedPrefixes) {
  ExpectTests(HasExtendedPrefix, {
                                     {OLESTR("\\\\?\\"), true},
                                     {OLESTR("//?/x"), true},
                                     {OLESTR("\\/?\\"), true},
                                     {OLESTR("\\\\?x"), false},
                                     {OLESTR("\\\\.\\"), false},
                                     {OLESTR("\\\\?"), false},
                                     {OLESTR("\\?\\"), false},
                                     {OLESTR(""), false},
                                 });
  ExpectTests(HasDevicePrefix, {
                                   {OLESTR("\\\\.\\NUL"), true},
                                   {OLESTR("//./CONOUT$"), true},
                                   {OLESTR("\\\\.\\"), true},
                                   {OLESTR("\\\\?\\C:\\"), false},
                                   {OLESTR("\\\\.x"), false},
                                   {OLESTR("\\.\\NUL"), false},
                                   {OLESTR("NUL"), false},
                                   {OLESTR(""), false},
                               });
  ExpectTests(HasExtendedUncPrefix, {
                                        {OLESTR("\\\\?\\UNC\\"), true},
                                        {OLESTR("\\\\?\\unc/"), true},
                                        {OLESTR("//?/UnC\\x"), true},
                                        {OLESTR("\\\\?\\UNC"), false},
                                        {OLESTR("\\\\?\\UNCX"), false},
                                        {OLESTR("\\\\?\\UN\\"), false},
                                        {OLESTR("\\\\.\\UNC\\"), false},
                                        {OLESTR("\\\\UNC\\"), false},
                                    });
}

// Finds the first colon after the last slash, passing over a colon at index 1 of the whole path,
// which belongs to a drive. So "a:b" gives -1, while "dir/a:b/c:d" gives 9 although that colon is
// second in its component. "file:" gives 4, so an index does not prove that a stream name follows.
TEST(PathSyntaxTest, StreamColonIndex) {
  ExpectNumbers(StreamColonIndex, {
                                      {OLESTR("C:\\dir\\file:stream"), 11},
                                      {OLESTR("file:stream:$DATA"), 4},
                                      {OLESTR("C:file:s"), 6},
                                      {OLESTR("C::s"), 2},
                                      {OLESTR("C:\\:s"), 3},
                                      {OLESTR("dir\\a:b\\c"), -1},
                                      {OLESTR("dir/a:b/c:d"), 9},
                                      {OLESTR("a:b"), -1},
                                      {OLESTR("ab:c"), 2},
                                      {OLESTR("file:"), 4},
                                      {OLESTR("C:"), -1},
                                      {OLESTR("file"), -1},
                                      {OLESTR(""), -1},
                                  });
  // Null answers like a path without a colon. The index functions use -1 for this because 0 is a
  // real position, as "\" shows in the slash tests.
  EXPECT_EQ(StreamColonIndex(nullptr), -1);
}

TEST(PathSyntaxTest, FirstSlashIndex) {
  ExpectNumbers(FirstSlashIndex, {
                                     {OLESTR("abc"), -1},
                                     {OLESTR(""), -1},
                                     {OLESTR("a/b\\c"), 1},
                                     {OLESTR("ab\\c/"), 2},
                                     {OLESTR("\\"), 0},
                                 });
  EXPECT_EQ(FirstSlashIndex(nullptr), -1);
}

TEST(PathSyntaxTest, LastSlashIndex) {
  const NumberCase cases[] = {
      {OLESTR("abc"), -1},   {OLESTR(""), -1},     {OLESTR("\\"), 0},
      {OLESTR("a/b\\c"), 3}, {OLESTR("a\\b/"), 3}, {OLESTR("/"), 0},
  };
  // LastSlashIndex is given a WideString built from each path, so the loop is written out instead
  // of using ExpectNumbers.
  for (const NumberCase& c : cases) {
    EXPECT_EQ(LastSlashIndex(WideString(c.path)), c.expected) << Narrow(c.path);
  }
  // Only the string's length counts, not what lies beyond it in the block.
  WideString cut(OLESTR("a\\b\\"));
  // The slashes are at 1 and 3. Cutting to 3 units leaves "a\b", so only the one at 1 is within
  // the length.
  cut.Truncate(3);
  EXPECT_EQ(LastSlashIndex(cut), 1);
}

// A backslash is added unless the text already ends in either kind of slash. An empty text stays
// empty, since "\" would name a root (RootLength gives 1 for it).
TEST(PathSyntaxTest, AppendTrailingSlash) {
  struct Case {
    const WCHAR* before;
    const WCHAR* after;
  } cases[] = {
      {OLESTR("C:\\out"), OLESTR("C:\\out\\")},
      {OLESTR("C:\\out\\"), OLESTR("C:\\out\\")},
      {OLESTR("C:\\out/"), OLESTR("C:\\out/")},
      {OLESTR("out"), OLESTR("out\\")},
      {OLESTR(""), OLESTR("")},
  };
  for (const Case& c : cases) {
    WideString s(c.before);
    AppendTrailingSlash(&s);
    EXPECT_EQ(std::basic_string<WCHAR>(s.data(), s.length()), c.after) << Narrow(c.before);
    // The comparison above goes by length and cannot see the terminator, so it is checked
    // separately.
    EXPECT_EQ(s.data()[s.length()], 0);
  }
  // A full block (3 units, capacity 3) is grown.
  WideString full(OLESTR("abc"));
  // Growth is exercised only if the block is already full, so the test stops here when that does
  // not hold.
  ASSERT_EQ(full.capacity(), 3u);
  AppendTrailingSlash(&full);
  EXPECT_EQ(std::basic_string<WCHAR>(full.data(), full.length()), OLESTR("abc\\"));
  // The fourth unit takes the capacity from 3 to 15, not just to 4, so this pins the growth step
  // of WideString too.
  EXPECT_EQ(full.capacity(), 15u);
}

}  // namespace
