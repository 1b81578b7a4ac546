// Large blocks on Linux: 2 MiB-aligned and advised for transparent huge pages.
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "system/LargeBlock.h"

namespace orvmodule {

namespace {

constexpr size_t kHugePage = 2 << 20;

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
  void* block = nullptr;
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    block = std::aligned_alloc(kHugePage, rounded);
    // Only advice: where huge pages are off, the block works with small ones.
    if (block != nullptr)
      madvise(block, rounded, MADV_HUGEPAGE);
  } else {
    block = std::malloc(bytes == 0 ? 1 : bytes);
  }
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

void FreeLargeBlock(void* block) {
  std::free(block);
}

}  // namespace orvmodule
