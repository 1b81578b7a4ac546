# Checks the Windows binaries as a Windows system loads them: each imports only DLLs that
# Windows itself has (or the project's own), so that it runs without the compiler's runtime
# DLLs beside it, the archive module exports CreateObject and nothing else, and the library
# imports malloc and realloc (for the memory run's block) from the C runtime named by BLOCK_HEAP:
# ucrt (the Universal C Runtime's heap API set) or msvcrt.
#
#   cmake -DOBJDUMP=... -DMODULE=7z.dll -DLIBRARY=Orv7ZipIntf.dll -DBLOCK_HEAP=ucrt
#         -DBINARIES="a.dll;b.exe" -P CheckBinaries.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_imports ADVAPI32.dll KERNEL32.dll ntdll.dll msvcrt.dll OLEAUT32.dll ole32.dll USER32.dll
                    SHELL32.dll api-ms-win-crt-heap-l1-1-0.dll Orv7ZipIntf.dll QuorBase.dll)
string(TOLOWER "${allowed_imports}" allowed_imports)

function(dump binary)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${binary} failed: ${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(binary IN LISTS BINARIES)
  dump(${binary})
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(TOLOWER "${name}" name)
    if(NOT name IN_LIST allowed_imports)
      message(FATAL_ERROR "${binary} imports ${name}, which Windows does not have")
    endif()
  endforeach()
endforeach()

dump(${MODULE})
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" table "${output}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
if(NOT rows STREQUAL "[   0] CreateObject")
  message(FATAL_ERROR "${MODULE} exports: ${rows}")
endif()

# The import table lists each DLL's block ("DLL Name: x" and its functions, one a line, up to a
# blank line).
set(heap_dll_of_ucrt api-ms-win-crt-heap-l1-1-0.dll)
set(heap_dll_of_msvcrt msvcrt.dll)
set(heap_dll ${heap_dll_of_${BLOCK_HEAP}})
if(NOT heap_dll)
  message(FATAL_ERROR "BLOCK_HEAP is ucrt or msvcrt, not '${BLOCK_HEAP}'")
endif()
dump(${LIBRARY})
string(REGEX MATCH "DLL Name: ${heap_dll}\n([^\n]+\n)+" heap_imports "${output}")
foreach(function IN ITEMS malloc realloc free)
  if(NOT heap_imports MATCHES "[ \t]${function}\n")
    message(FATAL_ERROR "${LIBRARY} does not import ${function} from ${heap_dll}:\n${output}")
  endif()
endforeach()
