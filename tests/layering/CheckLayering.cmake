# Checks the layout that the README's Layout section describes, from the sources' own includes
# (cmake -DSOURCE_DIR=... -P CheckLayering.cmake): each component of src/ includes only itself
# and the components before it; the archive module includes nothing of the library but the
# header-only COM helpers of src/common; orv7z opens archives only through the library's binding
# (no loader of its own, no src/ include path of its own). Prints every breach and fails.
cmake_minimum_required(VERSION 3.25)
set(failures "")

# The quoted includes of every C++ file under `folder`, as "file: included" lines.
function(orv_quoted_includes folder out_var)
  file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
  set(found "")
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^#include \"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      list(APPEND found "${name}: ${included}")
    endforeach()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# Fails each include of `folder` whose top-level part is not among `allowed` (a header name
# without a folder counts as itself).
function(orv_check_includes folder allowed)
  orv_quoted_includes(${SOURCE_DIR}/${folder} includes)
  list(JOIN allowed ", " allowed_text)
  foreach(entry ${includes})
    string(REGEX REPLACE "^.*: " "" included "${entry}")
    string(REGEX REPLACE "/.*" "" top "${included}")
    if(NOT top IN_LIST allowed)
      list(APPEND failures "${entry} (${folder} may include only ${allowed_text})")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The library: each component sees the ones before it in the chain, the published interfaces
# and the platform layer; only entry sees the public header and the base library.
set(chain common text fs streams callbacks binding entry)
set(below interfaces orvplatform)
foreach(component ${chain})
  list(APPEND below ${component})
  set(allowed ${below})
  if(component STREQUAL "entry")
    list(APPEND allowed Orv7ZipIntf.h quorbase)
  endif()
  orv_check_includes(src/${component} "${allowed}")
endforeach()

# The archive module: its own folders, the interfaces and src/common's COM helpers.
file(GLOB module_entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/module ${SOURCE_DIR}/module/*)
set(module_allowed interfaces common)
foreach(entry ${module_entries})
  if(IS_DIRECTORY ${SOURCE_DIR}/module/${entry})
    list(APPEND module_allowed ${entry})
  endif()
endforeach()
orv_check_includes(module "${module_allowed}")

# orv7z: its own files, the public header, the interfaces and the library's binding with what
# it stands on; never the exported functions' internals (entry).
orv_check_includes(tools "orv7z;Orv7ZipIntf.h;interfaces;binding;callbacks;streams;common")
file(GLOB_RECURSE tool_sources ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h)
foreach(source ${tool_sources})
  file(STRINGS ${source} loads REGEX "(LoadLibrary[A-Za-z]*\\(|GetProcAddress|FreeLibrary|CreateObjectFunc)")
  if(loads)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    list(APPEND failures "${name}: loads 7z.dll itself (the binding's ArchiveSession does)")
  endif()
endforeach()
file(READ ${SOURCE_DIR}/tools/CMakeLists.txt tool_build)
if(tool_build MATCHES "PROJECT_SOURCE_DIR}/src")
  list(APPEND failures "tools/CMakeLists.txt: puts src/ on the tool's include path")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layout is broken:\n  ${text}")
endif()
message(STATUS "The layout holds")
