// A host of the installed library: decompresses an xz archive in memory and a gzip archive to a
// file, and checks the bytes of the first against the expected text.
//
// Usage: consumer ARCHIVE.xz ARCHIVE.gz EXPECTED OUTFILE
// Exit status: 0 when both runs give 0 and the memory run's bytes are EXPECTED's; 1 otherwise.
#include <Orv7ZipIntf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test's paths are ASCII, so widening each byte gives their UTF-16 form.
std::basic_string<WCHAR> Widen(const char* text) {
  std::basic_string<WCHAR> wide;
  for (; *text != 0; ++text)
    wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: consumer ARCHIVE.xz ARCHIVE.gz EXPECTED OUTFILE\n", stderr);
    return 1;
  }
  std::string archive = ReadAll(argv[1]);
  const std::string expected = ReadAll(argv[3]);

  void* out = nullptr;
  unsigned int out_size = 0;
  const int memory_result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
      archive.data(), static_cast<unsigned int>(archive.size()), Orv7ZiplibIntf::CompressionTypeXz,
      out, out_size);
  const bool same =
      out_size == expected.size() &&
      (out_size == 0 || expected.compare(0, out_size, static_cast<char*>(out), out_size) == 0);
  std::free(out);
  std::fprintf(stderr, "memory run: result %d, %u bytes%s\n", memory_result, out_size,
               same ? "" : " (not the expected bytes)");

  const std::basic_string<WCHAR> gzip_path = Widen(argv[2]);
  std::basic_string<WCHAR> output_path = Widen(argv[4]);
  const int file_result = Orv7ZiplibIntf::UncompressUsing7ZToFile(
      gzip_path.c_str(), Orv7ZiplibIntf::CompressionTypeGzip, output_path.data());
  std::fprintf(stderr, "file run: result %d\n", file_result);

  return memory_result == 0 && same && file_result == 0 ? 0 : 1;
}
