// Tests of the last error, the module functions, BSTR, VariantClear and FILETIME conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "orvplatform/Win32Api.h"
#include "support/TestSupport.h"

namespace {

// Checks the basic Win32-style calls of the platform layer as a program on Linux sees them: error
// state, loaded modules, counted strings, variants and file times. The failure checks on modules
// first set the last error to 0 and read it straight after the call, so that a code left by an
// earlier call cannot pass for the expected one. Modules and strings are released within the test
// that got them.
TEST(LastErrorTest, IsPerThread) {
  SetLastError(1234);
  // Starts at 1, so that the 0 expected below must have come from the new thread.
  DWORD other_thread_error = 1;
  std::thread([&] { other_thread_error = GetLastError(); }).join();
  EXPECT_EQ(other_thread_error, 0u);
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST(ModulesTest, MissingModuleIs126) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"no-such-module-here.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  for (const char16_t* name : {u"/no/such/folder/module.so", u""}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
}

TEST(ModulesTest, LoadsByBareNameAndFindsProcedures) {
  // The C library is found by the loader's own search.
  HMODULE module = LoadLibraryW(u"libc.so.6");
  // Fatal, because a null module stands for the program itself and the lookups below would then
  // search the wrong place.
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "strlen"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "NoSuchProcedureAnywhere"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(module));
  // A null module is the program.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(nullptr, "NoSuchProcedureAnywhere"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST(ModulesTest, BareNameIsFoundBesideThePlatformLibraryNeverInTheWorkingDirectory) {
  HMODULE module = LoadLibraryW(u"orvplatform_test_module.dll");
  ASSERT_NE(module, nullptr);
  using Answer = int (*)();
  const auto answer = reinterpret_cast<Answer>(
      reinterpret_cast<void*>(GetProcAddress(module, "OrvPlatformTestAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(FreeLibrary(module));

  // The same module under a name that only the working directory holds is not found.
  testsupport::TempDir dir;
  std::filesystem::copy_file(ORV_TEST_MODULE_PATH, dir / "only_in_cwd.dll");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SetLastError(0);
  HMODULE from_cwd = LoadLibraryW(u"only_in_cwd.dll");
  // Read before the next load, which may change the last error.
  const DWORD error = GetLastError();
  // With a slash the name is a path, and the working directory is where it starts.
  HMODULE by_path = LoadLibraryW(u".\\only_in_cwd.dll");
  // The working directory belongs to the whole process. It is put back before the checks, since a
  // failing ASSERT returns at once and would leave later tests in the temporary folder.
  std::filesystem::current_path(previous);
  EXPECT_EQ(from_cwd, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  ASSERT_NE(by_path, nullptr);
  EXPECT_NE(GetProcAddress(by_path, "OrvPlatformTestAnswer"), nullptr);
  EXPECT_TRUE(FreeLibrary(by_path));
}

TEST(ModulesTest, Kernel32IsThePlatformLibrary) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel32, nullptr);
  // Equal addresses show that a looked-up function is the very one the program links to, not a
  // second copy.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel32, "GetLastError")),
            reinterpret_cast<void*>(&GetLastError));
  // Linux has no alternate data streams, so the stream functions are not there.
  EXPECT_EQ(GetProcAddress(kernel32, "FindFirstStreamW"), nullptr);
  EXPECT_EQ(GetProcAddress(kernel32, "FindNextStreamW"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleA("not-loaded-module.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(BstrTest, RoundTrip) {
  const char16_t text[] = u"abc\u00E4\U0001F600";
  BSTR bstr = SysAllocString(text);
  ASSERT_NE(bstr, nullptr);
  // Counted in UTF-16 units: three letters, one for U+00E4 and a surrogate pair for U+1F600 make
  // 6, so 12 bytes. The terminator is not counted and stands at index 6.
  EXPECT_EQ(SysStringLen(bstr), 6u);
  EXPECT_EQ(SysStringByteLen(bstr), 12u);
  EXPECT_EQ(std::u16string(bstr), std::u16string(text));
  EXPECT_EQ(bstr[6], 0);
  SysFreeString(bstr);

  // The length is stored with the string, not found by looking for a zero, so the zero in the
  // middle counts and the 'b' after it survives.
  BSTR with_zero = SysAllocStringLen(u"a\0b", 3);
  ASSERT_NE(with_zero, nullptr);
  EXPECT_EQ(SysStringLen(with_zero), 3u);
  EXPECT_EQ(with_zero[2], u'b');
  SysFreeString(with_zero);

  // A null BSTR counts as an empty string: its length is 0 and freeing it does nothing.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(VariantTest, ClearFreesTextAndRefusesBadTypes) {
  PROPVARIANT value{};
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"owned");
  EXPECT_EQ(VariantClear(&value), S_OK);  // ASan reports a leak if the text is not freed.
  EXPECT_EQ(value.vt, VT_EMPTY);

  value.vt = VT_I8;
  value.hVal.QuadPart = -5;
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  // Clearing wipes the value as well as the type.
  EXPECT_EQ(value.hVal.QuadPart, 0);

  value.vt = VT_FILETIME;  // A PROPVARIANT type, not a VARIANT one.
  value.uhVal.QuadPart = 7;
  // A refused type leaves the variant untouched, so its type and number are both still there
  // afterwards.
  EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE);
  EXPECT_EQ(value.vt, VT_FILETIME);
  EXPECT_EQ(value.uhVal.QuadPart, 7u);
}

TEST(FileTimeTest, ConvertsBothWays) {
  const FILETIME epoch = orvplatform::FileTimeFromUnix(0, 0);
  // 1970 lies 11,644,473,600 seconds after 1601; times 10,000,000 ticks a second that is
  // 116,444,736,000,000,000.
  EXPECT_EQ((uint64_t{epoch.dwHighDateTime} << 32) | epoch.dwLowDateTime, 116444736000000000u);
  // The nanoseconds are a whole number of 100 ns ticks (1,234,567), so they can come back exactly;
  // a finer value could not.
  const FILETIME time = orvplatform::FileTimeFromUnix(1'700'000'000, 123'456'700);
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  orvplatform::UnixFromFileTime(time, &seconds, &nanoseconds);
  EXPECT_EQ(seconds, 1'700'000'000);
  EXPECT_EQ(nanoseconds, 123'456'700);
  const FILETIME zero{0, 0};
  orvplatform::UnixFromFileTime(zero, &seconds, &nanoseconds);
  EXPECT_EQ(seconds, -11'644'473'600);
  // One second before 1601 would be a negative tick count; it becomes 0 instead of wrapping to a
  // huge time.
  const FILETIME before_1601 = orvplatform::FileTimeFromUnix(-11'644'473'601, 0);
  EXPECT_EQ(before_1601.dwLowDateTime | before_1601.dwHighDateTime, 0u);
}

}  // namespace
