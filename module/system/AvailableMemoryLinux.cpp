// The memory headroom on Linux: the cgroup v2 memory limit, RLIMIT_AS and RLIMIT_DATA.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "system/AvailableMemory.h"

namespace orvmodule {

namespace {

// The process's control group folder, from /proc/self/cgroup's "0::/path" line.
std::string CgroupFolder() {
  std::ifstream file("/proc/self/cgroup");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("0::", 0) == 0)
      return "/sys/fs/cgroup" + line.substr(3);
  }
  return "/sys/fs/cgroup";
}

// A number from a cgroup file; false for "max", an absent file or anything else.
bool ReadCgroupValue(const std::string& path, uint64_t* value) {
  std::ifstream file(path);
  std::string text;
  if (!(file >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = std::stoull(text);
  return true;
}

uint64_t Headroom(uint64_t limit, uint64_t used) {
  return limit > used ? limit - used : 0;
}

// The soft limit of `resource`, or UINT64_MAX.
uint64_t SoftLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  return limit.rlim_cur;
}

}  // namespace

MemoryHeadroom AvailableMemory() {
  MemoryHeadroom headroom;
  try {
    // The group's own limit, and its parents' (a container's may sit one level up).
    std::string folder = CgroupFolder();
    for (;;) {
      uint64_t limit = 0;
      uint64_t used = 0;
      if (ReadCgroupValue(folder + "/memory.max", &limit)) {
        if (!ReadCgroupValue(folder + "/memory.current", &used))
          used = 0;
        headroom.resident = std::min(headroom.resident, Headroom(limit, used));
      }
      const size_t slash = folder.rfind('/');
      if (folder.size() <= sizeof("/sys/fs/cgroup") - 1 || slash == std::string::npos)
        break;
      folder.resize(slash);
    }
  } catch (...) {
    // An unreadable group leaves the resident headroom unknown.
  }
  const uint64_t as_limit = SoftLimit(RLIMIT_AS);
  const uint64_t data_limit = SoftLimit(RLIMIT_DATA);
  if (as_limit != UINT64_MAX || data_limit != UINT64_MAX) {
    // statm: total and data pages mapped now.
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    if (statm >> size >> resident >> shared >> text >> lib >> data) {
      const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
      if (as_limit != UINT64_MAX)
        headroom.address_space = Headroom(as_limit, size * page);
      if (data_limit != UINT64_MAX)
        headroom.address_space =
            std::min(headroom.address_space, Headroom(data_limit, data * page));
    } else {
      headroom.address_space = std::min(as_limit, data_limit);
    }
  }
  return headroom;
}

}  // namespace orvmodule
