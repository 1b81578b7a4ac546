// The module's engine options from what the system grants the process.
#include "system/EngineOptions.h"

#include "system/AvailableCores.h"

namespace orvmodule {

EngineOptions DefaultEngineOptions() {
  EngineOptions options;
  options.workers = AvailableCores() - 1;
  return options;
}

}  // namespace orvmodule
