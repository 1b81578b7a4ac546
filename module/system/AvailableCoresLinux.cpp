// The cores available on Linux: affinity mask and cgroup v2 CPU quota.
#include <sched.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include "system/AvailableCores.h"

namespace orvmodule {

namespace {

// cpu.max holds "QUOTA PERIOD" or "max PERIOD"; 0 when there is no quota.
unsigned QuotaCores() {
  std::ifstream file("/sys/fs/cgroup/cpu.max");
  std::string quota;
  long long period = 0;
  if (!(file >> quota >> period) || quota == "max" || period <= 0)
    return 0;
  const long long value = std::stoll(quota);
  if (value <= 0)
    return 0;
  return static_cast<unsigned>(std::max<long long>(1, (value + period - 1) / period));
}

}  // namespace

unsigned AvailableCores() {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    cores = std::min(cores, static_cast<unsigned>(std::max(1, CPU_COUNT(&set))));
  try {
    const unsigned quota = QuotaCores();
    if (quota != 0)
      cores = std::min(cores, quota);
  } catch (...) {
    // An unreadable quota leaves the count as it is.
  }
  return cores;
}

}  // namespace orvmodule
