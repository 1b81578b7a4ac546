// The module's engine options from what the system grants the process.
#include "system/EngineOptions.h"

#include <algorithm>

#include "system/AvailableCores.h"
#include "system/AvailableMemory.h"

namespace orvmodule {

namespace {

// Under an address-space limit, what one worker maps besides its share of the budget: its stack
// (8 MiB by default) and the heap arena that glibc reserves at a thread's first allocation
// (64 MiB of address space, though little of it is used). Counted less, the workers took the
// address space that the host's own output block then could not get.
constexpr uint64_t kAddressPerWorker = 72u << 20;
// Below this budget workers would hold too little each to pay for their start.
constexpr uint64_t kMinWorkerBudget = 8u << 20;

}  // namespace

EngineOptions DefaultEngineOptions() {
  EngineOptions options;
  options.workers = AvailableCores() - 1;
  const MemoryHeadroom headroom = AvailableMemory();
  // The engines take at most a quarter of what the system says is left: the host, the input
  // and the output need the rest.
  const uint64_t budget = std::min<uint64_t>(
      {options.memory_budget_bytes, headroom.resident / 4, headroom.address_space / 4});
  options.memory_budget_bytes = static_cast<size_t>(budget);
  if (headroom.address_space != UINT64_MAX) {
    const uint64_t spare =
        headroom.address_space / 2 > budget ? headroom.address_space / 2 - budget : 0;
    options.workers =
        static_cast<unsigned>(std::min<uint64_t>(options.workers, spare / kAddressPerWorker));
  }
  if (budget < kMinWorkerBudget)
    options.workers = 0;
  return options;
}

}  // namespace orvmodule
