// Large blocks on Windows: plain heap blocks (large pages there need a privilege).
#include <cstdlib>
#include <new>

#include "system/LargeBlock.h"

namespace orvmodule {

void* AllocateLargeBlock(size_t bytes) {
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

void FreeLargeBlock(void* block) {
  std::free(block);
}

}  // namespace orvmodule
