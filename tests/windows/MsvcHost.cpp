// A host compiled for Microsoft's ABI (clang --target=x86_64-pc-windows-msvc) and linked by
// lld-link, as a host built with Microsoft's tools is: it includes only the public header, links
// Orv7ZipIntf.dll through Microsoft's import library (Orv7ZipIntf.lib) by the decorated names,
// and calls every exported function on the bundled samples in its working directory. It has no C
// runtime of its own (none of Microsoft's is here): it imports the few system calls it needs, and
// `free` from api-ms-win-crt-heap-l1-1-0.dll, the Universal C Runtime, as a program built with
// /MD does.
//
// Exit status: 0 when every call did what it should, else the number of the first step that
// did not.
#include "Orv7ZipIntf.h"

extern "C" {
__declspec(dllimport) void* CreateFileW(const wchar_t* name, unsigned long access,
                                        unsigned long share, void* security,
                                        unsigned long disposition, unsigned long flags,
                                        void* template_file);
__declspec(dllimport) int ReadFile(void* file, void* buffer, unsigned long size,
                                   unsigned long* read, void* overlapped);
__declspec(dllimport) int CloseHandle(void* handle);
__declspec(dllimport) unsigned long GetFileAttributesW(const wchar_t* name);
__declspec(dllimport) __declspec(noreturn) void ExitProcess(unsigned int code);
__declspec(dllimport) void SetLastError(unsigned long code);
__declspec(dllimport) unsigned long GetLastError();
__declspec(dllimport) void free(void* block);
}

namespace {

constexpr unsigned long kGenericRead = 0x80000000;
constexpr unsigned long kFileShareRead = 1;
constexpr unsigned long kOpenExisting = 3;
constexpr unsigned long kDirectory = 0x10;
constexpr unsigned long kInvalidAttributes = 0xFFFFFFFF;
constexpr unsigned kMaxFile = 64 * 1024;

// A whole small file; `size` is ~0u when it cannot be read.
struct FileBytes {
  unsigned char bytes[kMaxFile];
  unsigned size;
};

FileBytes g_expected;
FileBytes g_archive;
FileBytes g_written;

void ReadWhole(const wchar_t* name, FileBytes& file) {
  file.size = ~0u;
  void* handle =
      CreateFileW(name, kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
  if (handle == reinterpret_cast<void*>(-1))
    return;
  unsigned long read = 0;
  if (ReadFile(handle, file.bytes, kMaxFile, &read, nullptr) && read < kMaxFile)
    file.size = static_cast<unsigned>(read);
  CloseHandle(handle);
}

bool SameBytes(const void* data, unsigned size, const FileBytes& file) {
  if (size != file.size)
    return false;
  const volatile unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (unsigned i = 0; i < size; ++i) {
    if (bytes[i] != file.bytes[i])
      return false;
  }
  return true;
}

bool FileHoldsTheSample(const wchar_t* name) {
  ReadWhole(name, g_written);
  return g_written.size != ~0u && SameBytes(g_written.bytes, g_written.size, g_expected);
}

// Frees a block of the memory run as the host's C runtime does. A block from another runtime's
// heap makes the heap refuse the free (Wine reports that through the thread's last error; Windows
// may instead corrupt the heap), so the free must leave the last error as it was.
bool FreedOnTheHostsHeap(void* block) {
  constexpr unsigned long kUntouched = 0x0BADF00D;
  SetLastError(kUntouched);
  free(block);
  return GetLastError() == kUntouched;
}

// The memory run of one sample: result 0 and the sample's bytes in a block the host frees.
bool MemoryRunGivesTheSample(const wchar_t* archive, Orv7ZiplibIntf::CompressionType type) {
  ReadWhole(archive, g_archive);
  if (g_archive.size == ~0u)
    return false;
  void* out = nullptr;
  unsigned int out_size = 0;
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(g_archive.bytes, g_archive.size,
                                                               type, out, out_size);
  const bool same = result == 0 && out != nullptr && SameBytes(out, out_size, g_expected);
  return FreedOnTheHostsHeap(out) && same;
}

unsigned RunSteps() {
  ReadWhole(L"hello.txt", g_expected);
  if (g_expected.size == ~0u)
    return 1;
  if (OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf() != 1)
    return 2;
  if (!MemoryRunGivesTheSample(L"hello.txt.xz", Orv7ZiplibIntf::CompressionTypeXz))
    return 3;
  if (!MemoryRunGivesTheSample(L"hello.txt.gz", Orv7ZiplibIntf::CompressionTypeGzip))
    return 4;
  // Data that is no archive: the run fails with 1 and hands out no block.
  void* out = nullptr;
  unsigned int out_size = 7;
  if (Orv7ZiplibIntf::UncompressUsing7ZToBuffer(g_expected.bytes, g_expected.size,
                                                Orv7ZiplibIntf::CompressionTypeXz, out,
                                                out_size) != 1 ||
      out != nullptr) {
    return 5;
  }
  wchar_t gzip_output[] = L"out\\from-gz.txt";
  if (Orv7ZiplibIntf::UncompressUsing7ZToFile(L"hello.txt.gz", Orv7ZiplibIntf::CompressionTypeGzip,
                                              gzip_output) != 0 ||
      !FileHoldsTheSample(gzip_output)) {
    return 6;
  }
  wchar_t xz_output[] = L"out/from-xz.txt";
  if (UncompressXZ(L"hello.txt.xz", xz_output) != 0 || !FileHoldsTheSample(xz_output))
    return 7;
  wchar_t folder[] = L"out\\folder";
  if (Orv7ZiplibIntf::UncompressUsing7ZToFolder(L"hello.zip", Orv7ZiplibIntf::CompressionTypeZip,
                                                folder) != 0 ||
      !FileHoldsTheSample(L"out\\folder\\hello.txt")) {
    return 8;
  }
  const unsigned long docs = GetFileAttributesW(L"out\\folder\\docs");
  if (docs == kInvalidAttributes || (docs & kDirectory) == 0)
    return 9;
  // A missing archive: the file run fails with 1.
  wchar_t missing_output[] = L"out\\missing.txt";
  if (UncompressXZ(L"missing.xz", missing_output) != 1)
    return 10;
  return 0;
}

}  // namespace

// The program's entry point (there is no C runtime to call a main).
extern "C" void HostEntry() {
  ExitProcess(RunSteps());
}
