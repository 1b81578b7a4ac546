// Extracts a zip archive file into a folder with UncompressUsing7ZToFolder.
//
// It shows: the folder (and its missing parents) created by the library before the run, every
// item written under it at its own path (an item whose path is absolute or climbs out with ".."
// stops the run, and nothing is written through a link on disk), the library's messages on
// standard output, which have no line end of their own, and a failed item failing the run.
// Folder runs, like file runs, change process-wide state: a host never runs two at once.
//
// Usage: folder_example ARCHIVE.zip FOLDER
#include <Orv7ZipIntf.h>

#include <cstdio>
#include <string>

#include "Utf16Path.h"

int main(int argc, char** argv) {
  std::basic_string<WCHAR> archive, folder;
  if (argc != 3 || !Utf16Path(argv[1], &archive) || !Utf16Path(argv[2], &folder)) {
    std::fputs("usage: folder_example ARCHIVE.zip FOLDER (UTF-8 paths)\n", stderr);
    return 2;
  }
  // Only CompressionTypeZip extracts; any other type would only create the folder and give 0.
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToFolder(
      archive.c_str(), Orv7ZiplibIntf::CompressionTypeZip, folder.data());
  // The library's messages (announcements and errors) have no line end of their own.
  std::fputs("\n", stdout);
  std::fflush(stdout);
  if (result != 0) {
    std::fprintf(stderr, "folder_example: %s could not be extracted in full\n", argv[1]);
    return 1;
  }
  std::fprintf(stderr, "folder_example: extracted into %s\n", argv[2]);
  return 0;
}
