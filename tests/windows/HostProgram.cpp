// A host as a Microsoft-compiled program sees the library: it loads Orv7ZipIntf.dll by path,
// looks UncompressUsing7ZToBuffer up under its decorated name and decompresses one xz file.
//
//   orv_windows_host LIBRARY ARCHIVE OUTPUT
//
// Exit status: the function's result (0 or 1); 2 for bad arguments, 3 when the library or the
// function cannot be found, 4 when a file cannot be read or written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "streams/BlockHeap.h"

namespace {

enum class CompressionType : int { kXz = 1 };
using BufferFunction = int (*)(void* in, unsigned int in_size, CompressionType type, void*& out,
                               unsigned int& out_size);

constexpr char kBufferName[] =
    "?UncompressUsing7ZToBuffer@Orv7ZiplibIntf@@YAHPEAXIW4CompressionType@1@AEAPEAXAEAI@Z";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4)
    return 2;
  // Its own dependencies are looked up in its folder, as a host that installs it there expects.
  HMODULE library = LoadLibraryExW(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr)
    return 3;
  auto uncompress = reinterpret_cast<BufferFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, kBufferName)));
  if (uncompress == nullptr)
    return 3;
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<char> archive((std::istreambuf_iterator<char>(in)), {});
  if (!in.eof() && !in)
    return 4;
  void* out = nullptr;
  unsigned int out_size = 0;
  const int result = uncompress(archive.data(), static_cast<unsigned int>(archive.size()),
                                CompressionType::kXz, out, out_size);
  if (result == 0) {
    std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(out), out_size);
    if (!file)
      return 4;
  }
  BlockHeapRelease(out);
  return result;
}
