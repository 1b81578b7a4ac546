// The frame of a library call.
#include "orv7z/LibraryRun.h"

#include <cstdio>
#include <system_error>

#include "orv7z/Commands.h"

namespace orv7z {

LibraryRun::LibraryRun(bool data_on_standard_output)
    : data_on_standard_output_(data_on_standard_output) {
  std::error_code error;
  working_directory_ = std::filesystem::current_path(error);
}

LibraryRun::~LibraryRun() {
  if (working_directory_.empty())
    return;
  std::error_code ignored;
  std::filesystem::current_path(working_directory_, ignored);
}

int LibraryRun::Start() {
  capture_.reset(OpenScratchStream());
  int error = capture_ ? redirect_.Redirect(capture_.get()) : errno;
  redirected_ = error == 0;
  // Without a capture the messages go where standard output goes, which is harmless unless the
  // data goes there too.
  if (error != 0 && data_on_standard_output_)
    return FileError(DisplayName("-", true), error);
  return 0;
}

int LibraryRun::Finish(int result) {
  if (!redirected_) {
    if (result != 0) {
      std::fputs("\n", stdout);
      std::fflush(stdout);
    }
    return 0;
  }
  redirected_ = false;
  const int error = redirect_.Restore();
  std::FILE* capture = capture_.get();
  std::rewind(capture);
  char chunk[4096];
  for (size_t read; (read = std::fread(chunk, 1, sizeof chunk, capture)) != 0;)
    messages_.append(chunk, read);
  capture_.reset();
  std::FILE* destination = data_on_standard_output_ || error != 0 ? stderr : stdout;
  std::fwrite(messages_.data(), 1, messages_.size(), destination);
  // The library's messages have no line end of their own.
  if (result != 0)
    std::fputs("\n", destination);
  std::fflush(destination);
  if (error != 0)
    return FileError(DisplayName("-", true), error);
  return 0;
}

int RunFailedTooLarge(const std::string& name, uint64_t max_bytes) {
  std::fprintf(stderr, "orv7z: %s: larger than %llu bytes\n", name.c_str(),
               static_cast<unsigned long long>(max_bytes));
  return kExitFileError;
}

}  // namespace orv7z
