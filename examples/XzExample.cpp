// Decompresses an xz archive file with UncompressXZ, the entry point for xz alone (declared at
// global scope, not in namespace Orv7ZiplibIntf).
//
// It shows: the shortest use of the library (two UTF-16 paths in, 0 or 1 out) and what a host
// does with a failure: the library has already printed its reason on standard output, without a
// line end, so the host ends that line and reports in its own words on standard error.
//
// Usage: xz_example ARCHIVE.xz OUTFILE
#include <Orv7ZipIntf.h>

#include <cstdio>
#include <string>

#include "Utf16Path.h"

int main(int argc, char** argv) {
  std::basic_string<WCHAR> archive, output;
  if (argc != 3 || !Utf16Path(argv[1], &archive) || !Utf16Path(argv[2], &output)) {
    std::fputs("usage: xz_example ARCHIVE.xz OUTFILE (UTF-8 paths)\n", stderr);
    return 2;
  }
  if (UncompressXZ(archive.c_str(), output.data()) != 0) {
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "xz_example: %s could not be decompressed\n", argv[1]);
    return 1;
  }
  std::fprintf(stderr, "xz_example: wrote %s\n", argv[2]);
  return 0;
}
