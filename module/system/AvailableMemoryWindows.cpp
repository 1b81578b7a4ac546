// The memory headroom on Windows: no limit is probed (a job object's would be the one to read).
#include "system/AvailableMemory.h"

namespace orvmodule {

MemoryHeadroom AvailableMemory() {
  return {};
}

}  // namespace orvmodule
