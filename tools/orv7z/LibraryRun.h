// The frame of one call into the library: its messages captured from standard output and passed
// on where they belong with the line end that they lack, and the working directory given back.
#ifndef TOOLS_ORV7Z_LIBRARYRUN_H_
#define TOOLS_ORV7Z_LIBRARYRUN_H_

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "orv7z/System.h"

namespace orv7z {

// While a call runs, the library's messages (which it prints on standard output) go to a file
// without a name; Finish passes them on, with their own text, to standard error when
// `data_on_standard_output` and to standard output otherwise, and keeps them for telling what
// failed. The file runs leave the working directory in the output's folder; it is given back
// when the frame ends, so that a temporary folder of the tool can go (Windows keeps a process's
// working directory from being removed). Thread safety: one at a time.
class LibraryRun {
 public:
  explicit LibraryRun(bool data_on_standard_output);
  ~LibraryRun();
  LibraryRun(const LibraryRun&) = delete;
  LibraryRun& operator=(const LibraryRun&) = delete;

  // Before the call. Returns 0, or the exit status with the message printed when standard
  // output, which carries the data, cannot be set aside.
  int Start();
  // After the call, which returned `result`: standard output given back and the messages passed
  // on (ended by a line end after a failed run). Returns 0, or the exit status with the message
  // printed when standard output could not be given back (it is closed then, so that no data
  // can be taken as written).
  int Finish(int result);
  // What the library printed during the call.
  const std::string& Messages() const { return messages_; }

 private:
  using FileCloser = int (*)(std::FILE*);

  const bool data_on_standard_output_;
  std::filesystem::path working_directory_;  // empty when it could not be read
  std::unique_ptr<std::FILE, FileCloser> capture_{nullptr, std::fclose};
  StandardOutputRedirect redirect_;
  bool redirected_ = false;
  std::string messages_;
};

// Prints "orv7z: NAME: larger than MAX bytes" on standard error; returns kExitFileError.
int RunFailedTooLarge(const std::string& name, uint64_t max_bytes);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_LIBRARYRUN_H_
