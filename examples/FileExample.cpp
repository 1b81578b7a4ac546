// Decompresses an xz, zip or gzip archive file with UncompressUsing7ZToFile.
//
// It shows: paths passed as UTF-16 (converted from the UTF-8 arguments), the output file's
// path given relative or absolute (a relative one is resolved against the working directory at
// the call), the output file's folder created by the library, and the working directory, which
// the run switches to that folder, given back when the call returns. An xz or gzip item is
// written to OUTFILE; the items of a zip land under OUTFILE's folder at their own paths.
// File runs change process-wide state: a host never runs two at once.
//
// Usage: file_example xz|zip|gzip ARCHIVE OUTFILE
#include <Orv7ZipIntf.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Utf16Path.h"

int main(int argc, char** argv) {
  const char* const kNames[] = {"xz", "zip", "gzip"};
  const Orv7ZiplibIntf::CompressionType kTypes[] = {Orv7ZiplibIntf::CompressionTypeXz,
                                                    Orv7ZiplibIntf::CompressionTypeZip,
                                                    Orv7ZiplibIntf::CompressionTypeGzip};
  int format = -1;
  for (int i = 0; argc == 4 && i < 3; ++i) {
    if (std::strcmp(argv[1], kNames[i]) == 0)
      format = i;
  }
  std::basic_string<WCHAR> archive, output;
  if (format < 0 || !Utf16Path(argv[2], &archive) || !Utf16Path(argv[3], &output)) {
    std::fputs("usage: file_example xz|zip|gzip ARCHIVE OUTFILE (UTF-8 paths)\n", stderr);
    return 2;
  }

  char before[PATH_MAX] = "", after[PATH_MAX] = "";
  if (getcwd(before, sizeof before) == nullptr)
    return 2;
  // The output path is not const in the signature; the library does not write into it.
  const int result =
      Orv7ZiplibIntf::UncompressUsing7ZToFile(archive.c_str(), kTypes[format], output.data());
  if (getcwd(after, sizeof after) == nullptr || std::strcmp(before, after) != 0) {
    std::fprintf(stderr, "file_example: the working directory was not given back\n");
    return 2;
  }
  if (result != 0) {
    std::fputs("\n", stdout);  // the library's messages have no line end
    std::fprintf(stderr, "file_example: decompression failed (result %d)\n", result);
    return 1;
  }
  return 0;
}
