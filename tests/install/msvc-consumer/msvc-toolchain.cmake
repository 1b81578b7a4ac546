# clang-cl and lld-link for x86_64 Windows, Microsoft's ABI, without Microsoft's C runtime and SDK
# (not on this machine): the compiler checks only compile, and no default system libraries are
# named. REQUIRES: ORV_CLANG_CL, ORV_LLD_LINK, ORV_LLVM_LIB, ORV_LLVM_RC set on the command line.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER ${ORV_CLANG_CL})
set(CMAKE_CXX_COMPILER ${ORV_CLANG_CL})
set(CMAKE_LINKER ${ORV_LLD_LINK})
set(CMAKE_AR ${ORV_LLVM_LIB})
set(CMAKE_RC_COMPILER ${ORV_LLVM_RC})
set(CMAKE_MT "")
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
# Debug's /RTC1 calls into the C runtime.
set(CMAKE_CXX_FLAGS_DEBUG "/Od /Zi" CACHE STRING "" FORCE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
