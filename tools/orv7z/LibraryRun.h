// The frame of one call into the library: where its messages go, and the line end that they
// lack after a failed run.
#ifndef TOOLS_ORV7Z_LIBRARYRUN_H_
#define TOOLS_ORV7Z_LIBRARYRUN_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "orv7z/System.h"

namespace orv7z {

// While one lives, the library's messages (which it prints on standard output) go to standard
// error when `data_on_standard_output`, and stay on standard output otherwise; their text is
// the library's own either way. The file runs leave the working directory in the output's
// folder; it is given back when the frame ends, so that a temporary folder of the tool can go
// (Windows keeps a process's working directory from being removed). Thread safety: one at a
// time.
class LibraryRun {
 public:
  explicit LibraryRun(bool data_on_standard_output);
  ~LibraryRun();
  LibraryRun(const LibraryRun&) = delete;
  LibraryRun& operator=(const LibraryRun&) = delete;

  // After a failed run (`result` not 0), ends the library's line, where its messages went.
  void EndMessages(int result);

 private:
  std::filesystem::path working_directory_;  // empty when it could not be read
  std::optional<StandardOutputToError> redirect_;
};

// Prints "orv7z: NAME: larger than MAX bytes" on standard error; returns kExitUsageError.
int RunFailedTooLarge(const std::string& name, uint64_t max_bytes);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_LIBRARYRUN_H_
