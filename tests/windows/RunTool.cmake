# Runs orv7z.exe under the emulator (Wine) in each of its modes on the bundled samples and
# compares what it wrote with samples/hello.txt.
#
#   cmake -DEMULATOR=wine -DTOOL=orv7z.exe -DSAMPLES=samples -DWORK_DIR=folder -P RunTool.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${SAMPLES}/hello.txt expected HEX)

function(tool)
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "orv7z ${ARGN}: exit ${result}\n${output}${errors}")
  endif()
endfunction()

function(expect_sample file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} was not written")
  endif()
  file(READ ${file} actual HEX)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${file} differs from samples/hello.txt")
  endif()
endfunction()

# Relative names: the tool runs in WORK_DIR, where the samples are copied.
file(COPY ${SAMPLES}/hello.txt.xz ${SAMPLES}/hello.txt.gz ${SAMPLES}/hello.zip
     DESTINATION ${WORK_DIR})
tool(memory xz hello.txt.xz from-memory-xz.txt)
expect_sample(${WORK_DIR}/from-memory-xz.txt)
tool(memory gzip hello.txt.gz from-memory-gz.txt)
expect_sample(${WORK_DIR}/from-memory-gz.txt)
tool(xz hello.txt.xz files/from-xz.txt)
expect_sample(${WORK_DIR}/files/from-xz.txt)
tool(file gzip hello.txt.gz files/from-gz.txt)
expect_sample(${WORK_DIR}/files/from-gz.txt)
tool(folder hello.zip folder/hello)
file(GLOB_RECURSE extracted ${WORK_DIR}/folder/hello/*)
if(extracted STREQUAL "")
  message(FATAL_ERROR "the folder mode extracted nothing")
endif()
