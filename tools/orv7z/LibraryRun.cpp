// The frame of a library call.
#include "orv7z/LibraryRun.h"

#include <cstdio>
#include <system_error>

#include "orv7z/Commands.h"

namespace orv7z {

LibraryRun::LibraryRun(bool data_on_standard_output) {
  std::error_code error;
  working_directory_ = std::filesystem::current_path(error);
  if (data_on_standard_output)
    redirect_.emplace();
}

LibraryRun::~LibraryRun() {
  if (working_directory_.empty())
    return;
  std::error_code ignored;
  std::filesystem::current_path(working_directory_, ignored);
}

void LibraryRun::EndMessages(int result) {
  if (result == 0)
    return;
  // The library's messages have no line end of their own.
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

int RunFailedTooLarge(const std::string& name, uint64_t max_bytes) {
  std::fprintf(stderr, "orv7z: %s: larger than %llu bytes\n", name.c_str(),
               static_cast<unsigned long long>(max_bytes));
  return kExitUsageError;
}

}  // namespace orv7z
