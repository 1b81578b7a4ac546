// What orv7z does differently on each system: how it starts, how it opens files by name, and how
// it reaches its standard streams.
#ifndef TOOLS_ORV7Z_SYSTEM_H_
#define TOOLS_ORV7Z_SYSTEM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orv7z {

// The tool itself (Main.cpp): each system's entry point calls it with the arguments after the
// program's name, in UTF-8, once standard input and output pass bytes as they are. Returns the
// exit status.
int RunTool(const std::vector<std::string>& arguments);

// Opens the file named by the UTF-8 `path` with the C runtime's `mode` ("rb", "wb"). Returns
// null with errno set on failure; the caller closes the file with std::fclose.
std::FILE* OpenFile(const std::string& path, const char* mode);

// What the system says of a file.
struct FileStatus {
  bool folder = false;
  bool regular = false;
  uint64_t size = 0;  // in bytes, in full on every system; meaningful for a regular file only
};

// The status of the open `file`; false with errno set on failure.
bool StatusOfOpenFile(std::FILE* file, FileStatus* status);

// Whether the UTF-8 `path` names a folder.
bool IsFolder(const std::string& path);

// Whether anything (a file, a folder, a link) is at the UTF-8 `path`.
bool Exists(const std::string& path);

// Moves the open `file` to `offset` from `origin` (SEEK_SET, SEEK_CUR, SEEK_END) in 64 bits and
// returns the new position, or -1 with errno set.
int64_t SeekFile(std::FILE* file, int64_t offset, int origin);

// Whether standard error is a terminal (where progress may be shown).
bool StandardErrorIsTerminal();

// While one lives, what is written to standard output (the C runtime's stdout and its
// descriptor, which the library's messages use) goes to standard error instead, so that data
// that the tool writes on standard output afterwards stays apart from text. REQUIRES: one at a
// time.
class StandardOutputToError {
 public:
  StandardOutputToError();
  ~StandardOutputToError();
  StandardOutputToError(const StandardOutputToError&) = delete;
  StandardOutputToError& operator=(const StandardOutputToError&) = delete;

 private:
  int saved_ = -1;  // a duplicate of the original standard output descriptor
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_SYSTEM_H_
