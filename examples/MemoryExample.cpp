// Decompresses an xz or gzip archive held in memory with UncompressUsing7ZToBuffer and writes
// the data to standard output.
//
// It shows: the archive passed as a pointer and a 32-bit length, the format chosen by
// CompressionType, the block handed back through `out`/`outSize` and freed with free(), and the
// library's messages on standard output (which is why the data goes to a file here when one is
// named, and why this program's own errors go to standard error).
//
// Usage: memory_example xz|gzip ARCHIVE [OUTPUT]
#include <Orv7ZipIntf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if ((argc != 3 && argc != 4) ||
      (std::strcmp(argv[1], "xz") != 0 && std::strcmp(argv[1], "gzip") != 0)) {
    std::fputs("usage: memory_example xz|gzip ARCHIVE [OUTPUT]\n", stderr);
    return 2;
  }
  const Orv7ZiplibIntf::CompressionType type = std::strcmp(argv[1], "xz") == 0
                                                   ? Orv7ZiplibIntf::CompressionTypeXz
                                                   : Orv7ZiplibIntf::CompressionTypeGzip;
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "memory_example: cannot read %s\n", argv[2]);
    return 2;
  }
  std::vector<char> archive((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());

  void* out = nullptr;
  unsigned int out_size = 0;
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
      archive.data(), static_cast<unsigned int>(archive.size()), type, out, out_size);
  // A failed extraction may still hand back a block with part of the data: it is ours either
  // way. A null block with size 0 is an empty item.
  if (result != 0) {
    std::free(out);
    std::fputs("\n", stdout);  // the library's message has no line end
    std::fprintf(stderr, "memory_example: decompression failed (result %d)\n", result);
    return 1;
  }
  std::FILE* output = argc == 4 ? std::fopen(argv[3], "wb") : stdout;
  bool written = output != nullptr && std::fwrite(out, 1, out_size, output) == out_size;
  std::free(out);
  if (output != nullptr && output != stdout)
    written = std::fclose(output) == 0 && written;
  if (!written) {
    std::fputs("memory_example: cannot write the output\n", stderr);
    return 2;
  }
  return 0;
}
