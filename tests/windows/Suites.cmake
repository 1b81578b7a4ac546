# The test folders that the Windows build runs under Wine, and the cases it leaves out of them
# (orv_windows_filter_<test program>: a --gtest_filter with the cases after the '-').
#
# Left out whole: platform (it tests the Linux stand-in for Win32 itself).
set(orv_windows_suites windows common text quorbase fakemodule entry fileruns fs binding callbacks
    module streams tools fuzzreplay hostile interfaces install)

# The OEM code page as the process's locale is Linux's mapping; Windows has its own console
# code page (437 under Wine), which tests/windows checks.
set(orv_windows_filter_text_conversion_test
    "-ToMultiByteTest.Conversions:ToMultiByteTest.ShortFormUsesUnderscore")

# orv_windows_run_beside(target folder): Windows looks a bare "7z.dll" up in the program's own
# folder first (LD_LIBRARY_PATH has no counterpart), so a test that must load the 7z.dll of
# `folder` is built into that folder, with the library's DLLs copied beside it.
function(orv_windows_run_beside target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Orv7ZipIntf>
                             $<TARGET_FILE:QuorBase> ${folder})
endfunction()

# Built on Linux only (tests/fileruns/CMakeLists.txt): fileruns_on_disk_test, whose entries are
# Linux's (symbolic links, which mingw's std::filesystem cannot make; FIFOs, sockets and device
# nodes; '*' and '?' in names), and fileruns_race_test, which steps in between the platform
# layer's calls by standing in front of the C library's unlink and futimens.

# Left out where the test needs what Windows does not have, or tests what only Linux does:
# - a child process that drops root's privileges (RunUnprivileged: no fork, no uid);
# - symbolic links, which mingw's std::filesystem cannot make (and Windows makes only with a
#   privilege);
# - the platform layer's own current-directory calls (CurrentDirectoryApiTest);
# - removing the working directory, which Windows refuses while a process is in it;
# - an ELF symbol table (nm -D; tests/windows checks the DLL's export table instead);
# - names made of dots only ("..."), which are not file names on Windows: such an entry fails
#   the run there instead of being extracted.
set(orv_windows_filter_quorbase_library_test
    "-CurrentDirectoryApiTest.*:QuorCurrentWorkingDirectoryTest.AccessRefusedForAnUnprivilegedUser:QuorCurrentWorkingDirectoryTest.RemovedDirectoryIsReturnedTo")
set(orv_windows_filter_fileruns_file_run_test
    "-FileRunTest.RefusalsOfAnUnprivilegedHost:HostileArchiveTest.Link*:Entries/HostileZipTest.StaysInsideTheOutputFolder/dots_in_names")
set(orv_windows_filter_entry_exported_symbols_test "-ExportedSymbolsTest.*")
set(orv_windows_filter_module_create_object_test "-CreateObjectTest.ExportsOnlyCreateObject")
# File names with '*' or ':' (which only Linux allows), symbolic links, \\tmp\<name> as a share
# (refused to an unprivileged child), and the platform layer's lack of stream functions (Windows
# has them; tests/windows looks streams up through them).
set(orv_windows_filter_fs_lookup_test
    "-FindFileInfoTest.WildcardInAnEarlierComponentIsPartOfTheName:FindFileInfoTest.NetworkShareThatCannotBeListed:FindFileInfoTest.SymbolicLinksAreDescribedNotFollowed:FindFileInfoTest.BareDriveRootIsNamedAsWritten:FindFileInfoTest.NetworkShareNamedWithoutFinalSlash:FindFileInfoTest.NamedStreamOfAFile:FindFileInfoTest.StreamOfAFolderLosesTheFolderBit:FindFileInfoTest.MissingStreamFunctions:FindFileInfoTest.PathsWithoutAStreamPart:FindFileInfoTest.StreamsOfADriveAndItsRoot")

# Symbolic links again; and names that only Linux's mapping makes ordinary folders: "C:" as a
# relative name and \\tmp\<name> as a share (tests/windows makes chains under real roots).
set(orv_windows_filter_fs_change_test
    "-DirectoryChainTest.SymbolicLinksInTheWay:FileRemovalTest.SymbolicLinkIsRemovedNotItsTarget:DirectoryChainTest.RootsAreNeverMade:DirectoryChainTest.NetworkShare")

# What the Linux platform layer reports for a file (FILE_ATTRIBUTE_NORMAL for a plain file, one
# link), where Windows sets FILE_ATTRIBUTE_ARCHIVE on every new file and counts its links
# (tests/windows checks the stream's properties against the system's); and a refusal made by an
# unprivileged child.
set(orv_windows_filter_streams_file_streams_test
    "-FileInputStreamTest.GetSizeAndPropertiesAgreeWithTheSystem:FileInputStreamTest.PlainFileHasTheNormalAttribute:FileHandleTest.OpenWithoutPermissionIsRefused")

# The zip handler's tests: a symbolic link made on disk for Info-ZIP to store. The case that
# compares entries with lstat's Unix modes of their source tree is built on Linux only.
set(orv_windows_filter_module_zip_handler_test
    "-ZipHandlerTest.SymbolicLinkIsReportedAsAFileWithTheLinkText")

# orv7z refused a file: the refusal needs an unprivileged child; standard input through a pipe
# and a pseudo-terminal (script(1)) need the host's shell to run orv7z.
set(orv_windows_filter_tools_orv7z_test
    "-Orv7zTest.UnreadableInputIsAnInputError:Orv7zShellTest.*")
# Paths printed in the console's code page as the process's locale: Linux's mapping again.
set(orv_windows_filter_fileruns_fake_handler_run_test "-FakeHandlerRunTest.PathsArePrintedInTheConsoleCodePage")

# orv_check_windows_filters(): called once every test folder is added, on every system, so that a
# renamed or removed test program can never leave its filter behind unnoticed.
function(orv_check_windows_filters)
  get_cmake_property(variables VARIABLES)
  foreach(variable ${variables})
    if(variable MATCHES "^orv_windows_filter_(.+)$")
      set(program ${CMAKE_MATCH_1})
      if(NOT TARGET ${program})
        message(FATAL_ERROR "tests/windows/Suites.cmake sets ${variable}, but there is no test "
                            "program ${program}")
      endif()
    endif()
  endforeach()
endfunction()

# 100,000 files made one by one take Wine over six minutes (Linux: five seconds); what the case
# bounds, the zip handler's memory, is the same on both systems.
set(orv_windows_filter_hostile_archives_test
    "-ResourceBoundsTest.HundredThousandEmptyEntriesInBoundedMemory")
