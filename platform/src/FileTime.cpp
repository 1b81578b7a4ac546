// FILETIME (100 ns units since 1601-01-01 UTC) <-> POSIX time.
#include <limits>

#include "orvplatform/Win32Api.h"

namespace orvplatform {
namespace {

// Converts between POSIX seconds with nanoseconds and 64-bit tick counts split into two 32-bit
// halves. Both directions shift by the same epoch difference, so a round trip within range loses
// only the part below 100 ns.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kNanosecondsPerTick = 100;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11'644'473'600;

}  // namespace

// Times before 1601 become 0, and times beyond the 64-bit range its largest value.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  seconds += nanoseconds / 1'000'000'000;
  nanoseconds %= 1'000'000'000;
  // The remainder of a negative number is negative in C++, so a second is borrowed: 5 s and -1 ns
  // become 4 s and 999,999,999 ns.
  if (nanoseconds < 0) {
    nanoseconds += 1'000'000'000;
    seconds -= 1;
  }
  uint64_t ticks;
  // One second is held back so that adding the fraction's ticks, at most 9,999,999, can't
  // overflow.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / kTicksPerSecond - 1;
  // Both range checks must precede the multiplication, which could otherwise overflow.
  if (seconds < -kEpochDifferenceSeconds) {
    ticks = 0;
  } else if (seconds > kMaxSeconds - kEpochDifferenceSeconds) {
    ticks = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  } else {
    ticks = static_cast<uint64_t>((seconds + kEpochDifferenceSeconds) * kTicksPerSecond +
                                  nanoseconds / kNanosecondsPerTick);
  }
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

void UnixFromFileTime(const FILETIME& time, int64_t* seconds, int64_t* nanoseconds) {
  const uint64_t ticks = (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  *seconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kEpochDifferenceSeconds;
  *nanoseconds = static_cast<int64_t>(ticks % kTicksPerSecond) * kNanosecondsPerTick;
}

}  // namespace orvplatform
