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
  // The text must not be null, since its length is measured first; that is why null arguments are
  // tested apart from the tables, with direct calls.
  explicit ExactText(const char16_t* text) {
    const size_t units = std::char_traits<char16_t>::length(text);
    units_.reset(new char16_t[units + 1]);
    // memcpy counts bytes, hence the multiplication by the unit size. Even an empty text gets a
    // block of one unit holding the terminator, so a function that looks at a second unit before
    // testing the first leaves the block.
    std::memcpy(units_.get(), text, (units + 1) * sizeof(char16_t));
  }
  // The pointer is valid only as long as this object. The table helpers pass it from a temporary,
  // which lives until the end of the full expression and so outlasts the call under test.
  const WCHAR* get() const { return units_.get(); }

 private:
  std::unique_ptr<char16_t[]> units_;
};

// Makes a path printable in a failure message. Units from 0x80 up become '?', so the two non-ASCII
// drive cases below both print as "?:\x".
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text)
    out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

struct NumberCase {
  const char16_t* path;
  // Signed and wide, so that one table type serves both the functions that return a length and
  // those that return an index with -1 for "none".
  int64_t expected;
};

struct TestCase {
  const char16_t* path;
  bool expected;
};

template <typename Function>
void ExpectNumbers(Function function, std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    // The cast gives both sides the same signed type, so an index of -1 compares as -1. EXPECT
    // rather than ASSERT lets the rest of the table run after a mismatch, and the path in the
    // message tells which row failed.
    EXPECT_EQ(static_cast<int64_t>(function(ExactText(c.path).get())), c.expected)
        << "path: " << Narrow(c.path);
  }
}

template <typename Function>
void ExpectTests(Function function, std::initializer_list<TestCase> cases) {
  for (const TestCase& c : cases) {
    EXPECT_EQ(function(ExactText(c.path).get()), c.expected) << "path: " << Narrow(c.path);
  }
}

TEST(PathSyntaxTest, IsSlash) {
  EXPECT_TRUE(IsSlash(u'\\'));
  EXPECT_TRUE(IsSlash(u'/'));
  // The last two are characters that merely look like a slash. '|' is the backslash with bit 0x20
  // set (0x5C and 0x7C), so it would expose a comparison that folds case by setting that bit.
  for (char16_t unit : {u'\0', u'a', u':', u'|', u'\u2215', u'\uFF0F'})
    EXPECT_FALSE(IsSlash(unit));
}

TEST(PathSyntaxTest, RootLength) {
  ExpectNumbers(RootLength, {
                                {u"C:\\dir\\file.txt", 3},
                                {u"c:/", 3},
                                {u"C:file", 0},
                                {u"C:", 0},
                                {u"\\", 1},
                                {u"/dir", 1},
                                {u"dir\\file", 0},
                                {u"", 0},
                                {u"1:\\x", 0},
                                // Network shares.
                                {u"\\\\server\\share\\dir", 15},
                                {u"\\\\server\\share\\", 15},
                                {u"//server/share/x", 15},
                                {u"\\/server/share\\x", 15},
                                {u"\\\\server\\share", 0},
                                {u"\\\\server", 0},
                                {u"\\\\server\\", 0},
                                {u"\\\\", 0},
                                {u"\\\\\\x\\y", 5},  // empty server name
                                // Devices and extended paths.
                                {u"\\\\.\\COM1", 4},
                                {u"//./COM1", 4},
                                {u"\\\\.\\", 4},
                                {u"\\\\.", 0},
                                {u"\\\\?\\C:\\dir", 7},
                                {u"//?/C:/dir", 7},
                                {u"\\\\?\\C:", 0},
                                {u"\\\\?\\", 0},
                                {u"\\\\?", 0},
                                {u"\\\\?\\Volume{x}\\a", 14},
                                {u"\\\\?\\UNC\\server\\share\\dir", 21},
                                {u"\\\\?\\unc/server/share/", 21},
                                {u"\\\\?\\unc\\server\\share", 0},
                                {u"\\\\?\\UNC\\server", 0},
                                {u"\\\\?\\UNC\\", 0},
                                {u"\\\\?\\UNCX\\a", 9},
                                {u"\\\\?\\UNC", 0},
                            });
  EXPECT_EQ(RootLength(nullptr), 0u);
}

TEST(PathSyntaxTest, ExtendedRootLength) {
  ExpectNumbers(ExtendedRootLength, {
                                        {u"\\\\?\\C:\\dir", 7},
                                        {u"\\\\?\\Volume{x}\\a", 14},
                                        {u"\\\\?\\UNCX\\a", 9},
                                        {u"\\\\?\\UNC\\s\\h\\", 12},
                                        // A share without its final slash: no fallback.
                                        {u"\\\\?\\UNC\\s\\h", 0},
                                        {u"\\\\?\\C:", 0},
                                        // Not an extended path at all.
                                        {u"C:\\x", 0},
                                        {u"ab", 0},
                                        {u"", 0},
                                    });
}

TEST(PathSyntaxTest, UncServerLength) {
  // Counts from the start of the path through the slash after the server name: 2 + 6 + 1 = 9, or 8
  // + 6 + 1 = 15 with the extended prefix. The device path \\.\x must give 0, although "." could
  // be read as a server name of one unit.
  ExpectNumbers(UncServerLength, {
                                     {u"\\\\server\\share", 9},
                                     {u"//server/share", 9},
                                     {u"\\\\?\\UNC\\server\\share", 15},
                                     {u"\\\\?\\unc/server/", 15},
                                     {u"\\\\server", 0},
                                     {u"\\\\.\\x", 0},
                                     {u"\\\\?\\C:\\x", 0},
                                     {u"\\\\?\\UNC\\server", 0},
                                     {u"\\\\\\x", 3},  // an empty server name is not refused
                                     {u"\\x\\y", 0},
                                     {u"x\\\\y\\", 0},
                                     {u"\\", 0},
                                     {u"", 0},
                                 });
  EXPECT_EQ(UncServerLength(nullptr), 0u);
}

TEST(PathSyntaxTest, UncShareLength) {
  // The text starts at the server name, after any prefix, and the count runs through the slash
  // that ends the share: 6 + 1 + 5 + 1 = 13. Adding the prefix of 2 or 8 units gives the 15 and 21
  // expected of RootLength.
  ExpectNumbers(UncShareLength, {
                                    {u"server\\share\\dir", 13},
                                    {u"server/share/", 13},
                                    {u"server\\share", 0},
                                    {u"server", 0},
                                    {u"\\\\", 2},  // empty names are not refused
                                    {u"", 0},
                                });
}

TEST(PathSyntaxTest, DriveLetters) {
  // The characters @ [ ` { are the direct neighbours of A, Z, a and z, so they catch a range check
  // that is off by one. The accented and full-width letters show that only ASCII letters count.
  ExpectTests(HasDriveLetter, {
                                  {u"C:\\x", true},
                                  {u"z:", true},
                                  {u"C:file", true},
                                  {u"1:\\x", false},
                                  {u"\u00e9:\\x", false},
                                  {u"\uFF21:\\x", false},  // a full-width A
                                  {u"@:", false},
                                  {u"[:", false},
                                  {u"`:", false},
                                  {u"{:", false},
                                  {u"C", false},
                                  {u":", false},
                                  {u"", false},
                              });
  // Stricter than HasDriveLetter: a slash must follow the colon, so C:x, which is relative to the
  // drive's current directory, is refused.
  ExpectTests(StartsWithDriveRoot, {
                                       {u"C:\\", true},
                                       {u"c:/x", true},
                                       {u"C:x", false},
                                       {u"C:", false},
                                       {u"1:\\", false},
                                   });
  ExpectTests(IsBareDriveRoot, {
                                   {u"C:\\", true},
                                   {u"c:/", true},
                                   {u"\\\\?\\C:\\", true},
                                   {u"//?/c:/", true},
                                   {u"C:\\x", false},
                                   {u"C:", false},
                                   {u"\\\\?\\C:", false},
                                   {u"\\\\?\\C:\\x", false},
                                   {u"\\\\.\\C:\\", false},
                                   {u"\\\\?\\", false},
                                   {u"1:\\", false},
                                   {u"", false},
                               });
  EXPECT_FALSE(HasDriveLetter(nullptr));
  EXPECT_FALSE(IsBareDriveRoot(nullptr));
}

TEST(PathSyntaxTest, ExtendedPrefixes) {
  // All four units are required, and each slash may be of either kind, even mixed within one
  // prefix.
  ExpectTests(HasExtendedPrefix, {
                                     {u"\\\\?\\", true},
                                     {u"//?/x", true},
                                     {u"\\/?\\", true},
                                     {u"\\\\?x", false},
                                     {u"\\\\.\\", false},
                                     {u"\\\\?", false},
                                     {u"\\?\\", false},
                                     {u"", false},
                                 });
  ExpectTests(HasExtendedUncPrefix, {
                                        {u"\\\\?\\UNC\\", true},
                                        {u"\\\\?\\unc/", true},
                                        {u"//?/UnC\\x", true},
                                        {u"\\\\?\\UNC", false},
                                        {u"\\\\?\\UNCX", false},
                                        {u"\\\\?\\UN\\", false},
                                        {u"\\\\.\\UNC\\", false},
                                        {u"\\\\UNC\\", false},
                                    });
}

TEST(PathSyntaxTest, StreamColonIndex) {
  // The result is the first colon of the last path component, leaving out one at index 1, which is
  // taken as a drive's. Hence a:b gives -1 while ab:c gives 2, and C::s skips the colon at 1 and
  // finds the one at 2. In dir/a:b/c:d the colon at 5 belongs to a folder, so the answer is 9.
  ExpectNumbers(StreamColonIndex, {
                                      {u"C:\\dir\\file:stream", 11},
                                      {u"file:stream:$DATA", 4},
                                      {u"C:file:s", 6},
                                      {u"C::s", 2},
                                      {u"C:\\:s", 3},
                                      {u"dir\\a:b\\c", -1},
                                      {u"dir/a:b/c:d", 9},
                                      {u"a:b", -1},
                                      {u"ab:c", 2},
                                      {u"file:", 4},
                                      {u"C:", -1},
                                      {u"file", -1},
                                      {u"", -1},
                                  });
  EXPECT_EQ(StreamColonIndex(nullptr), -1);
}

TEST(PathSyntaxTest, FirstSlashIndex) {
  ExpectNumbers(FirstSlashIndex, {
                                     {u"abc", -1},
                                     {u"", -1},
                                     {u"a/b\\c", 1},
                                     {u"ab\\c/", 2},
                                     {u"\\", 0},
                                 });
  // Null gives the same -1 as a text without a slash; 0 would not do, as it is the answer for a
  // slash in first place.
  EXPECT_EQ(FirstSlashIndex(nullptr), -1);
}

TEST(PathSyntaxTest, LastSlashIndex) {
  const NumberCase cases[] = {
      {u"abc", -1}, {u"", -1}, {u"\\", 0}, {u"a/b\\c", 3}, {u"a\\b/", 3}, {u"/", 0},
  };
  for (const NumberCase& c : cases) {
    // This function takes a WideString and not a pointer, so the table is walked here instead of
    // by ExpectNumbers.
    EXPECT_EQ(LastSlashIndex(WideString(c.path)), c.expected) << Narrow(c.path);
  }
  // Only the string's length counts, not what lies beyond it in the block.
  WideString cut(u"a\\b\\");
  // This leaves a\b: the slash at index 3 is now past the end, and the one at index 1 is the last
  // that counts.
  cut.Truncate(3);
  EXPECT_EQ(LastSlashIndex(cut), 1);
}

TEST(PathSyntaxTest, AppendTrailingSlash) {
  struct Case {
    const char16_t* before;
    const char16_t* after;
  } cases[] = {
      {u"C:\\out", u"C:\\out\\"},
      {u"C:\\out\\", u"C:\\out\\"},
      {u"C:\\out/", u"C:\\out/"},
      {u"out", u"out\\"},
      {u"", u""},
  };
  // A slash of either kind at the end is kept as it is, never doubled or converted. The empty
  // string stays empty, since adding a slash would turn it into the root of the current drive.
  for (const Case& c : cases) {
    WideString s(c.before);
    AppendTrailingSlash(&s);
    EXPECT_EQ(std::u16string(s.data(), s.length()), c.after) << Narrow(c.before);
    // The comparison above covers only the counted units, so the terminator after them is checked
    // separately.
    EXPECT_EQ(s.data()[s.length()], 0);
  }
  // A full block (3 units, capacity 3) is grown.
  WideString full(u"abc");
  // An assertion, because the growth checked below happens only if the block starts out full.
  ASSERT_EQ(full.capacity(), 3u);
  AppendTrailingSlash(&full);
  EXPECT_EQ(std::u16string(full.data(), full.length()), u"abc\\");
  // Four units are needed and the capacity becomes 15, so this number depends on how WideString
  // grows and must follow any change there.
  EXPECT_EQ(full.capacity(), 15u);
}

}  // namespace
