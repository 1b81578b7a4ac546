# The test folders that the Windows build runs under Wine, and the cases it leaves out of them
# (orv_windows_filter_<test program>: a --gtest_filter with the cases after the '-').
#
# Left out whole: platform (it tests the Linux stand-in for Win32 itself).
set(orv_windows_suites windows text)

# The OEM code page as the process's locale is Linux's mapping; Windows has its own console
# code page (437 under Wine), which tests/windows checks.
set(orv_windows_filter_text_tests "-ToMultiByteTest.Conversions:ToMultiByteTest.ShortFormUsesUnderscore")
