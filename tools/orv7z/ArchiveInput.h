// The archive argument of a command: a regular file that the tool has checked it can read, or
// standard input ("-") or another stream copied to its end into a temporary file (one without a
// name where the system has them), since the library and 7z.dll read an archive by name and seek
// in it.
#ifndef TOOLS_ORV7Z_ARCHIVEINPUT_H_
#define TOOLS_ORV7Z_ARCHIVEINPUT_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "orv7z/Progress.h"
#include "orv7z/ScratchFile.h"

namespace orv7z {

// Thread safety: none; owned by one command.
class ArchiveInput {
 public:
  // Opens the archive `argument`. On failure prints "orv7z: ARCHIVE: reason" and returns
  // kExitUsageError; returns 0 otherwise. `meter` (may be null) hears of a copy's progress.
  int Open(const std::string& argument, ProgressMeter* meter = nullptr);

  // The path of a readable regular file with the archive's bytes (UTF-8); a spooled copy's
  // path names no file in a folder (/proc/self/fd/N on Linux).
  const std::string& Path() const { return path_; }
  // The archive, open for reading at its start.
  std::FILE* File() const { return file_.get(); }
  // The archive's name for messages ("(stdin)" for standard input).
  const std::string& Name() const { return name_; }
  // Whether the archive came from standard input.
  bool FromStandardInput() const { return from_standard_input_; }
  // The archive's size in bytes.
  uint64_t Size() const { return size_; }
  // Closes File() and removes a spooled copy's temporary folder, if any (a nameless copy goes
  // with this object); Windows cannot remove a file still open. Returns 0 or the error number of
  // what stayed.
  int RemoveSpool() {
    file_.reset();
    return spool_.Remove();
  }

 private:
  using FileCloser = int (*)(std::FILE*);

  // Copies `source` to its end into a scratch file, which becomes the archive.
  int Spool(std::FILE* source, ProgressMeter* meter);

  ScratchFile spool_;
  std::string path_;
  std::string name_;
  bool from_standard_input_ = false;
  uint64_t size_ = 0;
  std::unique_ptr<std::FILE, FileCloser> file_{nullptr, std::fclose};
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_ARCHIVEINPUT_H_
