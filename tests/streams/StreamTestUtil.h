// Helpers of the stream tests: wide paths, the system's view of a file, open descriptors.
#ifndef TESTS_STREAMS_STREAMTESTUTIL_H_
#define TESTS_STREAMS_STREAMTESTUTIL_H_

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "interfaces/SystemApi.h"
#include "support/TestSupport.h"

namespace streamtest {

inline std::basic_string<WCHAR> WidePath(const std::filesystem::path& path) {
  return testsupport::Utf16(path.string());
}

// What stat reports about `path`; fails the test when it cannot.
inline struct stat StatOf(const std::filesystem::path& path) {
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0)
    ADD_FAILURE() << "stat failed: " << path;
  return info;
}

// A POSIX time as a FILETIME: 100 ns units since 1601-01-01 UTC.
inline uint64_t FileTimeUnits(const struct timespec& time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  return static_cast<uint64_t>((time.tv_sec + kSecondsFrom1601To1970) * 10000000 +
                               time.tv_nsec / 100);
}

inline uint64_t Units(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME FileTimeFromUnits(uint64_t units) {
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// The number of file descriptors the process has open (to see that a file was closed).
inline size_t OpenDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace streamtest

#endif  // TESTS_STREAMS_STREAMTESTUTIL_H_
