// A host compiled for Microsoft's ABI (clang --target=x86_64-pc-windows-msvc) and linked by
// lld-link, as a host built with Microsoft's tools is: it includes only the public header, links
// Orv7ZipIntf.dll through Microsoft's import library (Orv7ZipIntf.lib) by the decorated names,
// and calls every exported function on the bundled samples in its working directory. It has no C
// runtime of its own (none of Microsoft's is here): it imports the few system calls it needs, and
// `free` from api-ms-win-crt-heap-l1-1-0.dll, the Universal C Runtime, as a program built with
// /MD does. It writes its own text straight to the standard output handle, as a host whose C
// runtime is not the library's appears there, so that the order of the two shows.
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
__declspec(dllimport) void* GetStdHandle(unsigned long which);
__declspec(dllimport) int WriteFile(void* file, const void* buffer, unsigned long size,
                                    unsigned long* written, void* overlapped);
struct FindData {
  unsigned long attributes;
  unsigned long times[6];
  unsigned long size_high, size_low, reserved[2];
  wchar_t name[260];
  wchar_t short_name[14];
};
__declspec(dllimport) void* FindFirstFileW(const wchar_t* pattern, FindData* data);
__declspec(dllimport) int FindNextFileW(void* find, FindData* data);
__declspec(dllimport) int FindClose(void* find);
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

// Writes `text` to the standard output handle, past any C runtime's buffer.
void WriteOut(const char* text) {
  constexpr unsigned long kStdOutputHandle = static_cast<unsigned long>(-11);
  unsigned long length = 0;
  while (text[length] != 0)
    ++length;
  unsigned long written = 0;
  WriteFile(GetStdHandle(kStdOutputHandle), text, length, &written, nullptr);
}

// The number of entries that the search `pattern` finds, "." and ".." included.
unsigned CountEntries(const wchar_t* pattern) {
  FindData data;
  void* find = FindFirstFileW(pattern, &data);
  if (find == reinterpret_cast<void*>(-1))
    return 0;
  unsigned count = 1;
  while (FindNextFileW(find, &data))
    ++count;
  FindClose(find);
  return count;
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

// The library's own release of the block, which must not disturb the heap either.
bool FreedByTheLibrary(void* block) {
  constexpr unsigned long kUntouched = 0x0BADF00D;
  SetLastError(kUntouched);
  Orv7ZiplibIntf::FreeUncompressedBuffer(block);
  return GetLastError() == kUntouched;
}

// The memory run of one sample: result 0 and the sample's bytes in a block that the host frees
// with its own free, or with the library's FreeUncompressedBuffer.
bool MemoryRunGivesTheSample(const wchar_t* archive, Orv7ZiplibIntf::CompressionType type,
                             bool free_by_library) {
  ReadWhole(archive, g_archive);
  if (g_archive.size == ~0u)
    return false;
  void* out = nullptr;
  unsigned int out_size = 0;
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(g_archive.bytes, g_archive.size,
                                                               type, out, out_size);
  const bool same = result == 0 && out != nullptr && SameBytes(out, out_size, g_expected);
  return (free_by_library ? FreedByTheLibrary(out) : FreedOnTheHostsHeap(out)) && same;
}

unsigned RunSteps() {
  ReadWhole(L"hello.txt", g_expected);
  if (g_expected.size == ~0u)
    return 1;
  if (OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf() != 1)
    return 2;
  if (!MemoryRunGivesTheSample(L"hello.txt.xz", Orv7ZiplibIntf::CompressionTypeXz,
                               /*free_by_library=*/false))
    return 3;
  if (!MemoryRunGivesTheSample(L"hello.txt.gz", Orv7ZiplibIntf::CompressionTypeGzip,
                               /*free_by_library=*/true))
    return 4;
  // Data that is no archive: the run fails with 1 and hands out no block. Its message stands
  // between the host's text before and after the call.
  void* out = nullptr;
  unsigned int out_size = 7;
  WriteOut("[host-before]");
  const int not_an_archive = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
      g_expected.bytes, g_expected.size, Orv7ZiplibIntf::CompressionTypeXz, out, out_size);
  WriteOut("[host-after]");
  if (not_an_archive != 1 || out != nullptr)
    return 5;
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
  // The null device as the output file, by each of its names: written to, nothing made.
  wchar_t nul[] = L"NUL";
  wchar_t device_nul[] = L"\\\\.\\nul";
  if (UncompressXZ(L"hello.txt.xz", nul) != 0 ||
      Orv7ZiplibIntf::UncompressUsing7ZToFile(L"hello.txt.gz", Orv7ZiplibIntf::CompressionTypeGzip,
                                              device_nul) != 0) {
    return 11;
  }
  // A zip whose second item is named as a device: the first is extracted, the second refused
  // (its message is printed) and nothing is made for it.
  wchar_t devices[] = L"out\\devices";
  if (Orv7ZiplibIntf::UncompressUsing7ZToFolder(L"devices.zip", Orv7ZiplibIntf::CompressionTypeZip,
                                                devices) != 1 ||
      !FileHoldsTheSample(L"out\\devices\\first.txt") || CountEntries(L"out\\devices\\*") != 3) {
    return 12;
  }
  return 0;
}

}  // namespace

// The program's entry point (there is no C runtime to call a main).
extern "C" void HostEntry() {
  ExitProcess(RunSteps());
}
