# Builds MsvcHost.cpp as a Microsoft-compiled host is built (clang for x86_64-pc-windows-msvc,
# linked by lld-link against the library's Microsoft import library, and `free` imported from
# the Universal C Runtime as /MD programs import it), installs it in a folder of its own with the
# library's DLLs and the bundled samples, and runs it under the emulator (Wine).
#
#   cmake -DCLANGXX=clang++ -DLLD_LINK=lld-link -DLLVM_DLLTOOL=llvm-dlltool -DEMULATOR=wine
#         -DSOURCE=MsvcHost.cpp -DINCLUDE_DIR=include -DIMPORT_LIBRARY=Orv7ZipIntf.lib
#         "-DSYSTEM_LIBRARIES=a;b" "-DDLLS=a.dll;b.dll" -DSAMPLES=samples -DWORK_DIR=folder
#         -P MsvcHost.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/ScriptSupport.cmake)
write_msvc_stand_in_headers(${WORK_DIR}/include)

# Freestanding: no C runtime to link, so no calls that the compiler would add on its own.
run(${CLANGXX} --target=x86_64-pc-windows-msvc -std=c++20 -O2 -Wall -Wextra -Werror
    -nostdlibinc -isystem ${WORK_DIR}/include -I${INCLUDE_DIR} -ffreestanding -fno-builtin
    -fno-exceptions -fno-rtti -fno-stack-protector -c ${SOURCE} -o ${WORK_DIR}/host.obj)
# The UCRT's heap as a /MD program links it: through the API set DLL.
file(WRITE ${WORK_DIR}/ucrt-heap.def "LIBRARY api-ms-win-crt-heap-l1-1-0.dll\nEXPORTS\n  free\n")
run(${LLVM_DLLTOOL} -m i386:x86-64 -d ${WORK_DIR}/ucrt-heap.def -l ${WORK_DIR}/ucrt-heap.lib)
set(app ${WORK_DIR}/app)
file(MAKE_DIRECTORY ${app})
run(${LLD_LINK} /nologo /entry:HostEntry /subsystem:console /nodefaultlib
    /out:${app}/msvc_host.exe ${WORK_DIR}/host.obj ${IMPORT_LIBRARY} ${WORK_DIR}/ucrt-heap.lib ${SYSTEM_LIBRARIES})

file(COPY ${DLLS} DESTINATION ${app})
file(COPY ${SAMPLES}/hello.txt ${SAMPLES}/hello.txt.xz ${SAMPLES}/hello.txt.gz
     ${SAMPLES}/hello.zip DESTINATION ${app})
# A zip whose second item has a device's name, which Windows would open instead of a file.
find_program(PYTHON NAMES python3 REQUIRED)
run(${PYTHON} -c "import sys, zipfile
data = open(sys.argv[1], 'rb').read()
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    z.writestr('first.txt', data)
    z.writestr('aux.txt', data)" ${SAMPLES}/hello.txt ${app}/devices.zip)
execute_process(COMMAND ${EMULATOR} ${app}/msvc_host.exe WORKING_DIRECTORY ${app}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msvc_host.exe: step ${result} failed\n${output}${errors}")
endif()
# The failures that the host provokes print their messages, without a line end, each in its
# place among the host's own text.
set(expected "[host-before]Error: Can not open file as archive[host-after]")
string(APPEND expected "Error: Can not open output fileout\\devices\\aux.txt")
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "msvc_host.exe printed '${output}'")
endif()
