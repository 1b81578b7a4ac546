# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model, so that
# std::thread and std::mutex exist), and runs what it builds under Wine.
#
# Libraries are looked up in Debian's mingw-w64 sysroot and in the prefix of static libraries that
# scripts/windows/setup-windows.sh cross-builds: $ORV_WINDOWS_DEPS/prefix, by default
# ~/.cache/orv-windows-deps/prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ORV_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORV_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${ORV_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

if(DEFINED ENV{ORV_WINDOWS_DEPS})
  set(ORV_WINDOWS_DEPS_PREFIX $ENV{ORV_WINDOWS_DEPS}/prefix)
else()
  set(ORV_WINDOWS_DEPS_PREFIX $ENV{HOME}/.cache/orv-windows-deps/prefix)
endif()

set(CMAKE_FIND_ROOT_PATH ${ORV_WINDOWS_DEPS_PREFIX} /usr/${ORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first, so that no binary needs a decoder DLL beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .lib .dll.a)

# The C and C++ runtimes are linked in, so that the DLLs and programs run under Wine without the
# compiler's runtime DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and tools run under Wine (scripts/windows/run-tests.sh gives them a prefix of their own).
find_program(ORV_WINE_PROGRAM NAMES wine wine64)
if(ORV_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORV_WINE_PROGRAM})
endif()

# pkg-config reports the Windows libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ORV_WINDOWS_DEPS_PREFIX}/lib/pkgconfig:/usr/${ORV_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# GoogleTest programs list their cases when the tests run, under the runner's Wine prefix, never
# at build time (which would make a prefix of its own in the home folder).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
