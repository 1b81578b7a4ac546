// orv7z on Windows: the arguments come from the wide command line and files open by their UTF-16
// names, so that a name outside the ANSI code page arrives whole.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "orv7z/System.h"
#include "orv7z/Utf16Text.h"

namespace {

bool IsFolderMode(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFDIR;
}

}  // namespace

// The wide entry point (linked with -municode): the C runtime splits the command line by the
// same rules as for main, but keeps every character.
int wmain(int argc, wchar_t** argv) {
  // Archives come in and data goes out byte for byte: the C runtime's text mode would turn
  // "\r\n" into "\n" on the way in and every "\n" into "\r\n" on the way out (and the library's
  // messages on standard output keep their "\n" alike).
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(orv7z::Utf8Text(argv[i]));
  return orv7z::RunTool(arguments);
}

namespace orv7z {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(WidePath(path).c_str(), wide_mode.c_str());
}

// The 64-bit forms: a plain stat's size has 32 bits here, too few for an input of 2 GiB or more.
bool StatusOfOpenFile(std::FILE* file, FileStatus* status) {
  struct _stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0)
    return false;
  status->folder = IsFolderMode(info.st_mode);
  status->regular = (info.st_mode & _S_IFMT) == _S_IFREG;
  status->size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool IsFolder(const std::string& path) {
  struct _stat64 info {};
  return _wstat64(WidePath(path).c_str(), &info) == 0 && IsFolderMode(info.st_mode);
}

bool Exists(const std::string& path) {
  struct _stat64 info {};
  return _wstat64(WidePath(path).c_str(), &info) == 0;
}

int64_t SeekFile(std::FILE* file, int64_t offset, int origin) {
  if (_fseeki64(file, offset, origin) != 0)
    return -1;
  return _ftelli64(file);
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

// The C runtime's descriptors, which its stdout writes through (the library shares this runtime).
StandardOutputToError::StandardOutputToError() {
  std::fflush(stdout);
  saved_ = _dup(_fileno(stdout));
  if (saved_ >= 0)
    _dup2(_fileno(stderr), _fileno(stdout));
}

StandardOutputToError::~StandardOutputToError() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    _dup2(saved_, _fileno(stdout));
    _close(saved_);
  }
}

}  // namespace orv7z
