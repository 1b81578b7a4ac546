// The Windows side of the hostile-input tests' measurement: the peak working set of the process
// itself (Windows has no fork).
#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

#include "hostile/HostileSupport.h"

namespace hostile {

int RunMeasured(const std::function<int()>& body, uint64_t* peak_rss_bytes) {
  // The body runs in this process, so the peak is this process's so far: at least the body's
  // own, and each case runs as a process of its own.
  const int result = body();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
    return 126;
  *peak_rss_bytes = counters.PeakWorkingSetSize;
  return result;
}

}  // namespace hostile
