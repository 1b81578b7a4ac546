// Helpers of the stream tests: wide paths, the system's view of a file, open descriptors.
#ifndef TESTS_STREAMS_STREAMTESTUTIL_H_
#define TESTS_STREAMS_STREAMTESTUTIL_H_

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

// What the system itself reports about a file, in FILETIME units (100 ns since 1601-01-01 UTC).
// On Linux: stat's times (the status-change time as `creation_time`), device, inode and link
// count; on Windows: GetFileInformationByHandle's. Fails the test when the file cannot be read.
struct SystemFileView {
  uint64_t creation_time = 0;
  uint64_t access_time = 0;
  uint64_t write_time = 0;
  uint64_t volume = 0;
  uint64_t file_id = 0;
  uint32_t links = 0;
};
SystemFileView ViewOf(const std::filesystem::path& path);

inline uint64_t Units(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME FileTimeFromUnits(uint64_t units) {
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// The number of files and handles the process has open: equal before and after, nothing else
// was left open (always 0 under Wine, where testsupport::IsFileOpen checks the file itself).
inline size_t OpenDescriptorCount() {
  return static_cast<size_t>(testsupport::OpenHandleCount());
}

}  // namespace streamtest

#endif  // TESTS_STREAMS_STREAMTESTUTIL_H_
