// Tests of WideCharToMultiByte, MultiByteToWideChar and CharUpperW in real locales.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "orvplatform/Win32Api.h"

namespace {

// Switches the thread to a locale for the scope, as a program's setlocale would.
class ScopedLocale {
 public:
  // newlocale returns zero for a locale the system doesn't have. uselocale is then not called, so
  // the thread keeps its locale and ok() reports the failure.
  explicit ScopedLocale(const char* name)
      : locale_(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))),
        previous_(locale_ == static_cast<locale_t>(0) ? static_cast<locale_t>(0)
                                                      : uselocale(locale_)) {}
  ~ScopedLocale() {
    // After a failed newlocale the thread was never switched, so there is nothing to restore or
    // free.
    if (locale_ == static_cast<locale_t>(0))
      return;
    // The thread must leave the locale before it is freed: freeing one that is still in use is
    // undefined behaviour.
    uselocale(previous_);
    freelocale(locale_);
  }
  // A copy would free the same locale a second time.
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return locale_ != static_cast<locale_t>(0); }

 private:
  // Must stay declared before previous_: members are initialized in declaration order, and
  // previous_'s initializer reads this one.
  locale_t locale_;
  locale_t previous_;
};

// Outcome of one ToCodePage call. When the size query fails, result stays 0, bytes stays empty and
// error holds the query's error code.
struct Converted {
  int result;
  DWORD error;
  std::string bytes;
  BOOL used_default;
};

// Converts `text` (all of its units) the way the library does: a size query, then the call.
Converted ToCodePage(UINT code_page, const std::u16string& text, const char* default_char,
                     bool want_flag) {
  // The flag starts at -1, which is neither TRUE nor FALSE, so a conversion that never writes it
  // can't pass for one that did.
  Converted out{0, 0, "", -1};
  BOOL* flag = want_flag ? &out.used_default : nullptr;
  SetLastError(0);
  // With no buffer and a size of 0 the call only returns the bytes needed. The length is passed
  // explicitly, so no terminator is converted or counted.
  const int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, default_char, flag);
  if (size <= 0) {
    out.error = GetLastError();
    return out;
  }
  out.bytes.resize(static_cast<size_t>(size));
  out.result = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                   out.bytes.data(), size, default_char, flag);
  out.error = GetLastError();
  return out;
}

// One conversion and its expected bytes; `name` becomes the suffix of the test's name.
struct ConversionCase {
  const char* name;
  const char* locale;
  UINT code_page;
  std::u16string text;
  std::string expected;
  BOOL used_default;  // -1 when no flag is passed
};

// A default character replaces a whole character, not a UTF-16 unit: in CNonAscii, U+1F600 is two
// units but gives one '_', so ä, € and it make "a___b". An unpaired surrogate also counts as one
// character. Code page CP_UTF8 takes no default character and writes U+FFFD (EF BF BD) for it
// instead. Literals are split where the next letter is a hex digit, which would otherwise join the
// \x escape.
const ConversionCase kConversionCases[] = {
    {"CAscii", "C", CP_OEMCP, u"plain.txt", "plain.txt", FALSE},
    {"CNonAscii", "C", CP_OEMCP, u"a\u00E4\u20AC\U0001F600b", "a___b", TRUE},
    {"CAcp", "C", CP_ACP, u"\u00E4x", "_x", TRUE},
    {"CUnpairedSurrogate", "C", CP_OEMCP, u"a\xD800z", "a_z", TRUE},
    {"Utf8LocaleOem", "C.UTF-8", CP_OEMCP, u"a\u00E4\u20AC\U0001F600",
     "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", FALSE},
    {"Utf8LocaleUnpaired", "C.UTF-8", CP_OEMCP,
     u"\xDC00"
     u"b",
     "_b", TRUE},
    {"Cp437", "C", 437, u"\u00E4\u00B5\u20AC", "\x84\xE6_", TRUE},
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are the C1 controls of their number in Windows' table.
    {"Cp1252", "C", 1252, u"\u20AC\u0081\u008D\u008F\u0090\u009D\u00E9\u0100",
     "\x80\x81\x8D\x8F\x90\x9D\xE9_", TRUE},
    {"Cp1252Pair", "C", 1252, u"a\U0001F600b", "a_b", TRUE},
    {"Utf8CodePage", "C", CP_UTF8, u"\u00E4\U0001F600", "\xC3\xA4\xF0\x9F\x98\x80", -1},
    {"Utf8CodePageUnpaired", "C", CP_UTF8, u"x\xD83Dy\xDE00", "x\xEF\xBF\xBDy\xEF\xBF\xBD", -1},
};

class ConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ConvertsAsWindows) {
  const ConversionCase& test_case = GetParam();
  ScopedLocale locale(test_case.locale);
  ASSERT_TRUE(locale.ok()) << test_case.locale;
  // Exactly the CP_UTF8 rows have -1: that code page refuses both a flag and a default character,
  // so neither is passed for them.
  const bool want_flag = test_case.used_default != -1;
  const Converted out = ToCodePage(test_case.code_page, test_case.text,
                                   test_case.code_page == CP_UTF8 ? nullptr : "_", want_flag);
  EXPECT_EQ(out.result, static_cast<int>(test_case.expected.size()));
  EXPECT_EQ(out.bytes, test_case.expected);
  if (want_flag) {
    EXPECT_EQ(out.used_default, test_case.used_default);
  }
}

// The generator turns each row's name into part of the test name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionTest, testing::ValuesIn(kConversionCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TextConversionTest, RefusesBadArgumentsAndSmallBuffers) {
  const char16_t text[] = u"abc";
  char out[8];
  BOOL used = FALSE;
  struct Case {
    UINT code_page;
    const char16_t* wide;
    int units;
    char* out;
    int out_bytes;
    const char* default_char;
    BOOL* used;
    DWORD error;
  };
  // Each of the first eight rows has one argument that is refused. The last two are valid but
  // don't fit: "abc" needs 3 bytes and gets 2, and with its terminator it needs 4 and gets 3.
  const Case cases[] = {
      {CP_UTF8, text, 3, out, 8, "?", nullptr, ERROR_INVALID_PARAMETER},
      {CP_UTF8, text, 3, out, 8, nullptr, &used, ERROR_INVALID_PARAMETER},
      {CP_OEMCP, nullptr, 3, out, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_OEMCP, text, 0, out, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_OEMCP, text, -2, out, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_OEMCP, text, 3, nullptr, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_OEMCP, text, 3, out, -1, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {12345, text, 3, out, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {CP_OEMCP, text, 3, out, 2, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, text, -1, out, 3, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that an error left by the row before can't satisfy the check.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.wide, c.units, c.out, c.out_bytes,
                                  c.default_char, c.used),
              0);
    EXPECT_EQ(GetLastError(), c.error) << c.code_page << " " << c.units << " " << c.out_bytes;
  }
  // -1 counts the terminator in.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(out, "abc");
  SetLastError(0);
  // With this flag an unpaired surrogate fails the call instead of being replaced.
  EXPECT_EQ(
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, out, 8, nullptr, nullptr),
      0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(TextConversionTest, MultiByteToWideChar) {
  char16_t out[16];
  // Five units: a, ä, the two surrogates of U+1F600 and the terminator, which -1 counts in.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xC3\xA4\xF0\x9F\x98\x80", -1, out, 16), 5);
  EXPECT_EQ(std::u16string(out), u"a\u00E4\U0001F600");
  // Invalid bytes become U+FFFD.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0,
                                "a\xFF"
                                "b",
                                3, out, 16),
            3);
  // An explicit input length writes no terminator, so the result's length has to be given here.
  EXPECT_EQ(std::u16string(out, 3), u"a\uFFFDb");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, out, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, out, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // Stays in force to the end of the test. In the "C" locale the byte 0xE4 is no character, so it
  // becomes U+FFFD.
  ScopedLocale c_locale("C");
  EXPECT_EQ(MultiByteToWideChar(CP_OEMCP, 0, "x\xE4", 2, out, 16), 2);
  EXPECT_EQ(std::u16string(out, 2), u"x\uFFFD");
}

// Each byte that starts no whole valid UTF-8 sequence is one U+FFFD, in the UTF-8 code page and
// in a UTF-8 locale's; what follows it is read afresh.
TEST(TextConversionTest, InvalidUtf8IsOneReplacementPerByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
  };
  // In "cut short inside", E2 82 lacks its third byte: each of the two becomes a U+FFFD, and the x
  // after them is still read as itself. The last two rows are valid input and must come through
  // without a replacement.
  const Case cases[] = {
      {"overlong", "\xC0\x80x", u"\uFFFD\uFFFDx"},
      {"overlong three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut short inside", "\xE2\x82x", u"\uFFFD\uFFFDx"},
      {"cut short at the end", "x\xF0\x9F\x98", u"x\uFFFD\uFFFD\uFFFD"},
      {"lone continuation", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"largest", "\xF4\x8F\xBF\xBF\xEF\xBF\xBF", u"\U0010FFFF\uFFFF"},
      {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const char* locale_name : {"C", "C.UTF-8"}) {
    ScopedLocale locale(locale_name);
    ASSERT_TRUE(locale.ok()) << locale_name;
    for (const UINT code_page : {UINT{CP_UTF8}, UINT{CP_OEMCP}}) {
      // CP_OEMCP follows the locale, and the "C" locale's character set is not UTF-8.
      if (code_page == CP_OEMCP && std::string(locale_name) == "C")
        continue;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + locale_name);
        char16_t out[16] = {};
        const int units = MultiByteToWideChar(code_page, 0, c.bytes.data(),
                                              static_cast<int>(c.bytes.size()), out, 16);
        // A negative count cast to size_t would become a huge length, hence the clamp to 0.
        EXPECT_EQ(std::u16string(out, static_cast<size_t>(std::max(units, 0))), c.expected);
      }
    }
  }
}

// The locale's converters are shared between threads: each conversion has one to itself.
TEST(TextConversionTest, ThreadsConvertInTheLocalesCharacterSetAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&wrong] {
      // uselocale affects the calling thread only, so each thread has to switch for itself.
      ScopedLocale locale("C");
      for (int i = 0; i < 200; ++i) {
        const Converted out = ToCodePage(CP_OEMCP, u"a\u00E4b", "_", true);
        char16_t back[4] = {};
        const int units = MultiByteToWideChar(CP_OEMCP, 0, "x\xE4", 2, back, 4);
        if (out.bytes != "a_b" || out.used_default != TRUE || units != 2 ||
            std::u16string(back, 2) != u"x\uFFFD") {
          ++wrong;
        }
      }
    });
  }
  // Joining makes the count final before it is read; destroying a thread that is still joinable
  // would end the process.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Every byte of a single-byte code page stands for a character and comes back as that byte;
// where the C library's set leaves a byte of 0x80 to 0x9F undefined, Windows' table has the C1
// control of the same number.
TEST(TextConversionTest, SingleByteCodePagesMapEveryByte) {
  struct Case {
    UINT code_page;
    std::u16string holes;  // The characters of the bytes that the C library leaves undefined.
  };
  for (const Case& c : {Case{1252, u"\u0081\u008D\u008F\u0090\u009D"},
                        Case{1250, u"\u0081\u0083\u0088\u0090\u0098"}, Case{437, u""}}) {
    SCOPED_TRACE(c.code_page);
    std::string all(256, '\0');
    for (int byte = 0; byte < 256; ++byte)
      all[static_cast<size_t>(byte)] = static_cast<char>(byte);
    char16_t wide[256];
    // MB_ERR_INVALID_CHARS turns an unmapped byte into a failure, so a result of 256 shows that
    // each byte has a character.
    ASSERT_EQ(MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, all.data(), 256, wide, 256),
              256);
    // A hole's character has the number of its byte, so it serves as the index too: byte 0x81 must
    // give U+0081.
    for (char16_t hole : c.holes)
      EXPECT_EQ(wide[hole], hole);
    char back[256];
    // Starts as TRUE, so the check below passes only if the call itself writes FALSE.
    BOOL used_default = TRUE;
    ASSERT_EQ(WideCharToMultiByte(c.code_page, 0, wide, 256, back, 256, "_", &used_default), 256);
    EXPECT_EQ(std::string(back, 256), all);
    EXPECT_FALSE(used_default);
  }
}

TEST(CharUpperTest, MapsSingleCharactersAndTexts) {
  // CharUpperW takes a single character in place of a pointer, in the low 16 bits with the rest
  // zero, and returns the result the same way.
  const auto upper = [](char16_t c) {
    return static_cast<char16_t>(reinterpret_cast<uintptr_t>(
        CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)))));
  };
  EXPECT_EQ(upper(u'a'), u'A');
  EXPECT_EQ(upper(u'\u00E4'), u'\u00C4');  // ä
  EXPECT_EQ(upper(u'\u00FF'), u'\u0178');  // ÿ
  EXPECT_EQ(upper(u'\u03C9'), u'\u03A9');  // ω
  EXPECT_EQ(upper(u'\u0436'), u'\u0416');  // ж
  EXPECT_EQ(upper(u'\u00DF'), u'\u00DF');  // ß has no single upper-case character
  EXPECT_EQ(upper(u'\u0131'), u'\u0131');  // ı: I would lead back to i
  EXPECT_EQ(upper(u'\u03C2'), u'\u03C2');  // final ς: Σ would lead back to σ
  EXPECT_EQ(upper(u'1'), u'1');
  EXPECT_EQ(upper(u'\xD83D'), u'\xD83D');
  // An array, not a pointer to a literal, because CharUpperW changes the text in place and returns
  // the pointer it was given.
  char16_t text[] = u"\u00E4bc\u00F6\xD801\xDC28";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"\u00C4BC\u00D6\xD801\xDC28");  // Surrogates stay.
}

}  // namespace
