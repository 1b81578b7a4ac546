// streamtest::ViewOf over stat.
#include <sys/stat.h>

#include "StreamTestUtil.h"

namespace streamtest {
namespace {

// Fills a SystemFileView from stat, turning each time into 100 ns units since 1601 by shifting the
// seconds, scaling them and adding the nanoseconds divided by 100: 1.5 seconds after the start of
// 1970 gives 116444736015000000.
uint64_t Units(const struct timespec& time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  return static_cast<uint64_t>((time.tv_sec + kSecondsFrom1601To1970) * 10000000 +
                               time.tv_nsec / 100);
}

}  // namespace

SystemFileView ViewOf(const std::filesystem::path& path) {
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0) {
    // Marks the test as failed without stopping it; the caller gets a view of zeros.
    ADD_FAILURE() << "stat failed: " << path;
    return {};
  }
  SystemFileView view;
  view.creation_time = Units(info.st_ctim);
  view.access_time = Units(info.st_atim);
  view.write_time = Units(info.st_mtim);
  view.volume = static_cast<uint64_t>(info.st_dev);
  view.file_id = static_cast<uint64_t>(info.st_ino);
  view.links = static_cast<uint32_t>(info.st_nlink);
  return view;
}

}  // namespace streamtest
