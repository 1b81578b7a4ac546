# Checks the export table of Orv7ZipIntf.dll against the names that hosts ask for: those that
# clang, compiling for Microsoft's ABI (x86_64-pc-windows-msvc), gives the public header's
# functions, and those that mingw-w64 gives them. Both sets must be there, and nothing else.
#
#   cmake -DCLANGXX=clang++ -DGNUXX=... -DNM=... -DOBJDUMP=... -DINCLUDE_DIR=include
#         -DDLL=Orv7ZipIntf.dll -DWORK_DIR=folder -P CheckExportTable.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/host.cpp [=[
// What a host refers to: every function of the public header.
#include "Orv7ZipIntf.h"
void* kUsed[] = {
    reinterpret_cast<void*>(&Orv7ZiplibIntf::UncompressUsing7ZToBuffer),
    reinterpret_cast<void*>(&Orv7ZiplibIntf::UncompressUsing7ZToFile),
    reinterpret_cast<void*>(&Orv7ZiplibIntf::UncompressUsing7ZToFolder),
    reinterpret_cast<void*>(&UncompressXZ),
    reinterpret_cast<void*>(&Orv7ZiplibIntf::FreeUncompressedBuffer),
    reinterpret_cast<void*>(&OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf),
};
]=])

include(${CMAKE_CURRENT_LIST_DIR}/ScriptSupport.cmake)
write_msvc_stand_in_headers(${WORK_DIR}/include)

# The names a Microsoft-compiled host imports: clang's LLVM declarations of dllimport functions.
run(${CLANGXX} --target=x86_64-pc-windows-msvc -std=c++20 -nostdinc -isystem ${WORK_DIR}/include
    -I${INCLUDE_DIR} -S -emit-llvm -o - ${WORK_DIR}/host.cpp)
string(REGEX MATCHALL "declare dllimport [^@]*@(\"[^\"]+\"|[A-Za-z0-9_]+)" declarations "${output}")
set(msvc_names)
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE "^declare dllimport [^@]*@" "" name "${declaration}")
  string(REPLACE "\"" "" name "${name}")
  list(APPEND msvc_names "${name}")
endforeach()

# The names a mingw-w64 host imports: the undefined symbols of the same file compiled by it.
run(${GNUXX} -std=c++20 -I${INCLUDE_DIR} -c -o ${WORK_DIR}/host.o ${WORK_DIR}/host.cpp)
run(${NM} --undefined-only ${WORK_DIR}/host.o)
string(REGEX MATCHALL "U [A-Za-z0-9_]+" imports "${output}")
set(gnu_names)
foreach(import IN LISTS imports)
  # A reference through the import table (__imp_) or one that the linker imports itself.
  string(REGEX REPLACE "^U (__imp_)?" "" name "${import}")
  list(APPEND gnu_names "${name}")
endforeach()

# The DLL's export names.
run(${OBJDUMP} -p ${DLL})
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" table "${output}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(exported)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
  list(APPEND exported "${name}")
endforeach()

list(LENGTH msvc_names msvc_count)
list(LENGTH gnu_names gnu_count)
if(NOT msvc_count EQUAL 6 OR NOT gnu_count EQUAL 6)
  message(FATAL_ERROR "expected 6 names each, clang gave: ${msvc_names}; mingw gave: ${gnu_names}")
endif()
set(expected ${msvc_names} ${gnu_names})
list(REMOVE_DUPLICATES expected)
list(SORT expected)
list(SORT exported)
if(NOT expected STREQUAL exported)
  string(REPLACE ";" "\n  " expected_text "${expected}")
  string(REPLACE ";" "\n  " exported_text "${exported}")
  message(FATAL_ERROR "export table differs\nexpected:\n  ${expected_text}\nexported:\n  ${exported_text}")
endif()
string(REPLACE ";" "\n  " names_text "${exported}")
message(STATUS "Orv7ZipIntf.dll exports:\n  ${names_text}")
