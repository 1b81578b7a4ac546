// What orv7z does differently on each system: how it starts, and how it opens files by name.
#ifndef TOOLS_ORV7Z_SYSTEM_H_
#define TOOLS_ORV7Z_SYSTEM_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orv7z {

// The tool itself (Main.cpp): each system's entry point calls it with the arguments after the
// program's name, in UTF-8, once standard output writes bytes as they are. Returns the exit
// status.
int RunTool(const std::vector<std::string>& arguments);

// Opens the file named by the UTF-8 `path` with the C runtime's `mode` ("rb", "wb"). Returns
// null with errno set on failure; the caller closes the file with std::fclose.
std::FILE* OpenFile(const std::string& path, const char* mode);

// What the system says of a file.
struct FileStatus {
  bool folder = false;
  uint64_t size = 0;  // in bytes, in full on every system
};

// The status of the open `file`; false with errno set on failure.
bool StatusOfOpenFile(std::FILE* file, FileStatus* status);

// Whether the UTF-8 `path` names a folder.
bool IsFolder(const std::string& path);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_SYSTEM_H_
