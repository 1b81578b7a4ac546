// FILETIME from Unix time.
#include "handler/FileTime.h"

namespace orvmodule {

namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600;
constexpr int64_t kTicksPerSecond = 10000000;
// The largest seconds value whose tick count still fits in 63 bits.
constexpr int64_t kMaxSeconds = INT64_MAX / kTicksPerSecond - kUnixEpochInFileTimeSeconds - 1;
}  // namespace

FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
  uint64_t ticks = 0;
  if (seconds >= -kUnixEpochInFileTimeSeconds) {
    if (seconds > kMaxSeconds)
      seconds = kMaxSeconds;
    ticks = static_cast<uint64_t>(seconds + kUnixEpochInFileTimeSeconds) * kTicksPerSecond +
            (nanoseconds % 1000000000u) / 100u;
  }
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

}  // namespace orvmodule
