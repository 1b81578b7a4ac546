// A freestanding host built for Microsoft's ABI: it calls the library through the import library
// that the CMake package names, and exits with 0 when every call did what it should, else with
// the number of the first that did not.
//
// Usage (in a folder with data.txt.xz): msvc_consumer.exe, which writes consumer-out.txt.
#include "Orv7ZipIntf.h"

extern "C" __declspec(dllimport) __declspec(noreturn) void ExitProcess(unsigned int code);

namespace {

// In static storage: a local copy of a literal would call memcpy, which no C runtime supplies here.
wchar_t g_output[] = L"consumer-out.txt";
char g_not_an_archive[] = "plain";

unsigned RunSteps() {
  if (OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf() != 1)
    return 2;
  if (UncompressXZ(L"data.txt.xz", g_output) != 0)
    return 3;
  // Bytes that are no archive: the memory run fails and hands out no block.
  void* block = nullptr;
  unsigned int size = 0;
  if (Orv7ZiplibIntf::UncompressUsing7ZToBuffer(g_not_an_archive, sizeof(g_not_an_archive),
                                                Orv7ZiplibIntf::CompressionTypeXz, block,
                                                size) != 1) {
    return 4;
  }
  Orv7ZiplibIntf::FreeUncompressedBuffer(block);
  return 0;
}

}  // namespace

extern "C" void HostEntry() {
  ExitProcess(RunSteps());
}
