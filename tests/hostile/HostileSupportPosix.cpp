// The Linux side of the hostile-input tests' measurement: a forked child's peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "hostile/HostileSupport.h"

namespace hostile {

int RunMeasured(const std::function<int()>& body, uint64_t* peak_rss_bytes) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return 126;
  if (child == 0) {
    const int result = body();
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status))
    return 126;
  *peak_rss_bytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  return WEXITSTATUS(status);
}

}  // namespace hostile
