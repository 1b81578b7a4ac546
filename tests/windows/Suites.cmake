# The test folders that the Windows build runs under Wine. Left out: platform (it tests the Linux
# stand-in for Win32 itself).
set(orv_windows_suites windows)
