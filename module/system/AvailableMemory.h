// The memory this process may still take, as the system reports its limits: what sizes the
// engines' memory budget and, under an address-space limit, their worker count.
#ifndef MODULE_SYSTEM_AVAILABLEMEMORY_H_
#define MODULE_SYSTEM_AVAILABLEMEMORY_H_

#include <cstdint>

namespace orvmodule {

struct MemoryHeadroom {
  // Memory that may still be made resident: the control group's limit (memory.max) less what
  // the group uses. UINT64_MAX without a limit.
  uint64_t resident = UINT64_MAX;
  // Address space that may still be mapped: the address-space and data-size limits
  // (RLIMIT_AS, RLIMIT_DATA) less what the process has mapped. Thread stacks count here.
  // UINT64_MAX without a limit.
  uint64_t address_space = UINT64_MAX;
};

MemoryHeadroom AvailableMemory();

}  // namespace orvmodule

#endif  // MODULE_SYSTEM_AVAILABLEMEMORY_H_
