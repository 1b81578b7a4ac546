// The cores available on Windows: the hardware's count.
#include <algorithm>
#include <thread>

#include "system/AvailableCores.h"

namespace orvmodule {

unsigned AvailableCores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace orvmodule
