// Tests of ToMultiByte: the OEM code page in the "C" and a UTF-8 locale, UTF-8, default
// characters, unpaired surrogates, sizing and failures.
#include "text/ToMultiByte.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "interfaces/SystemApi.h"

namespace {

// Checks the conversion of wide text into a narrow destination that may already hold text. A table
// runs inputs through pairs of locale and code page and compares the bytes, the default-character
// flag and the terminator; separate tests cover the short call, empty input, block reuse and a
// refused code page. The OEM results depend on the process-wide locale, so the tests that rely on
// it hold a scoped object while they convert.
std::string Text(const NarrowString& s) {
  return std::string(s.data(), s.length());
}

// Passes the counted length, so the text needs no terminator of its own.
WideString Wide(const std::basic_string<WCHAR>& text) {
  WideString s;
  s.AssignRange(text.data(), static_cast<uint32_t>(text.size()));
  return s;
}

// Switches the process's locale for one test and restores "C" afterwards.
class ScopedLocale {
 public:
  // setlocale returns null and changes nothing when the system lacks the locale; ok() lets a test
  // stop there instead of comparing bytes made under the wrong one.
  explicit ScopedLocale(const char* name) { ok_ = std::setlocale(LC_ALL, name) != nullptr; }
  ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

const std::basic_string<WCHAR> kAccented = OLESTR("caf\u00e9");  // é: not ASCII
const std::basic_string<WCHAR> kUnpaired = {OLESTR('a'), 0xD800,
                                            OLESTR('b')};           // a lone high surrogate
const std::basic_string<WCHAR> kBeyondBmp = OLESTR("x\U0001F600");  // a surrogate pair

struct Case {
  const char* what;
  const char* locale;
  uint32_t code_page;
  std::basic_string<WCHAR> input;
  char default_char;
  std::string expected;
  bool expected_default_used;
};

TEST(ToMultiByteTest, Conversions) {
  const Case cases[] = {
      {"ascii, OEM in C", "C", CP_OEMCP, OLESTR("plain.txt"), '?', "plain.txt", false},
      {"accented, OEM in C", "C", CP_OEMCP, kAccented, '?', "caf?", true},
      {"unpaired, OEM in C", "C", CP_OEMCP, kUnpaired, '?', "a?b", true},
      {"ascii, OEM in UTF-8", "C.UTF-8", CP_OEMCP, OLESTR("plain.txt"), '?', "plain.txt", false},
      {"accented, OEM in UTF-8", "C.UTF-8", CP_OEMCP, kAccented, '?', "caf\xC3\xA9", false},
      {"pair, OEM in UTF-8", "C.UTF-8", CP_OEMCP, kBeyondBmp, '?', "x\xF0\x9F\x98\x80", false},
      {"unpaired, OEM in UTF-8", "C.UTF-8", CP_OEMCP, kUnpaired, '?', "a?b", true},
      // UTF-8 takes no default character: an unpaired surrogate becomes U+FFFD.
      {"accented, UTF-8", "C", CP_UTF8, kAccented, '?', "caf\xC3\xA9", false},
      {"pair, UTF-8", "C", CP_UTF8, kBeyondBmp, '?', "x\xF0\x9F\x98\x80", false},
      {"unpaired, UTF-8", "C", CP_UTF8, kUnpaired, '?',
       "a\xEF\xBF\xBD"
       "b",
       false},
  };
  for (const Case& c : cases) {
    ScopedLocale locale(c.locale);
    ASSERT_TRUE(locale.ok()) << c.locale;
    NarrowString dest;
    // Starts as the opposite of the expected flag, so a call that never writes it fails the check.
    bool default_used = !c.expected_default_used;
    ToMultiByte(&dest, Wide(c.input), c.code_page, c.default_char, &default_used);
    EXPECT_EQ(Text(dest), c.expected) << c.what;
    EXPECT_EQ(default_used, c.expected_default_used) << c.what;
    EXPECT_EQ(dest.data()[dest.length()], 0) << c.what;
  }
}

TEST(ToMultiByteTest, ShortFormUsesUnderscore) {
  ScopedLocale locale("C");
  NarrowString dest;
  ToMultiByte(&dest, Wide(OLESTR("C:\\out\\") + kAccented), CP_OEMCP);
  EXPECT_EQ(Text(dest), "C:\\out\\caf_");
}

TEST(ToMultiByteTest, EmptyTextDoesNotCallTheSystem) {
  NarrowString dest;
  ToMultiByte(&dest, Wide(OLESTR("earlier")), CP_UTF8);
  ASSERT_EQ(Text(dest), "earlier");
  bool default_used = true;
  // A code page that the system refuses: it is never asked.
  ToMultiByte(&dest, WideString(), 4242, '?', &default_used);
  EXPECT_EQ(dest.length(), 0u);
  EXPECT_EQ(dest.data()[0], 0);
  EXPECT_FALSE(default_used);
}

TEST(ToMultiByteTest, DestGrowsExactlyAndIsReused) {
  NarrowString dest;
  ToMultiByte(&dest, Wide(OLESTR("abc")), CP_UTF8);
  EXPECT_EQ(dest.capacity(), 3u);  // fits the first block
  // Each é is one unit but two UTF-8 bytes, so 40 units need 80 bytes; the capacity of exactly 80
  // shows that no slack is added.
  const std::basic_string<WCHAR> long_text(40, OLESTR('\u00e9'));
  ToMultiByte(&dest, Wide(long_text), CP_UTF8);
  EXPECT_EQ(dest.length(), 80u);
  EXPECT_EQ(dest.capacity(), 80u);
  const char* block = dest.data();
  ToMultiByte(&dest, Wide(OLESTR("short")), CP_UTF8);
  EXPECT_EQ(Text(dest), "short");
  EXPECT_EQ(dest.data(), block);
  EXPECT_EQ(dest.capacity(), 80u);
}

TEST(ToMultiByteTest, RefusedCodePageThrowsWithDestEmpty) {
  NarrowString dest;
  ToMultiByte(&dest, Wide(OLESTR("earlier")), CP_UTF8);
  int code = 0;
  bool default_used = true;
  try {
    // dest holds "earlier" and the flag is true at this point, so the checks below show that a
    // failing call clears both before it throws.
    ToMultiByte(&dest, Wide(OLESTR("text")), 4242, '?', &default_used);
  } catch (int thrown) {
    code = thrown;
  }
  EXPECT_EQ(code, 282228);
  EXPECT_EQ(dest.length(), 0u);
  EXPECT_EQ(dest.data()[0], 0);
  EXPECT_FALSE(default_used);
}

}  // namespace
