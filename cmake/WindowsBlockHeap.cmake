# Which C runtime's heap the memory run's block comes from on Windows, that is which free() the
# host releases it with:
#   ucrt    the Universal C Runtime (ucrtbase.dll), as hosts built with Visual Studio 2015 or
#           later use; the default.
#   msvcrt  msvcrt.dll, as hosts built with a mingw-w64 on msvcrt use (Debian's, for one).
set(ORV_WINDOWS_BLOCK_HEAP ucrt CACHE STRING
    "C runtime whose free() the host releases the memory run's block with: ucrt or msvcrt")
set_property(CACHE ORV_WINDOWS_BLOCK_HEAP PROPERTY STRINGS ucrt msvcrt)
if(NOT ORV_WINDOWS_BLOCK_HEAP MATCHES "^(ucrt|msvcrt)$")
  message(FATAL_ERROR "ORV_WINDOWS_BLOCK_HEAP is ucrt or msvcrt, not '${ORV_WINDOWS_BLOCK_HEAP}'")
endif()

if(ORV_WINDOWS_BLOCK_HEAP STREQUAL "ucrt")
  # The UCRT's malloc, realloc and free under names of their own (mingw-w64 links its own C
  # runtime, msvcrt, under the plain names). binutils' dlltool, since it knows "==" import names.
  find_program(ORV_MINGW_DLLTOOL NAMES ${ORV_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
  set(def ${CMAKE_CURRENT_LIST_DIR}/windows/UcrtHeap.def)
  set(library ${CMAKE_BINARY_DIR}/lib/liborv_ucrt_heap.a)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  execute_process(COMMAND ${ORV_MINGW_DLLTOOL} -d ${def} -l ${library} RESULT_VARIABLE result
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ORV_MINGW_DLLTOOL} -d ${def}: ${errors}")
  endif()
  add_library(orv_ucrt_heap INTERFACE)
  target_link_libraries(orv_ucrt_heap INTERFACE ${library})
endif()
