// Memory for the engines' large buffers, taken through AllocateEngineBuffer
// (system/EngineResources.h). Where the system lets a process ask for huge pages (Linux), blocks of
// 2 MiB and more are aligned to 2 MiB and advised so: the workers then fill them with a page fault
// per 2 MiB instead of one per 4 KiB, and many threads faulting at once in one process no longer
// queue on its memory map.
#ifndef MODULE_SYSTEM_LARGEBLOCK_H_
#define MODULE_SYSTEM_LARGEBLOCK_H_

#include <cstddef>

namespace orvmodule {

// Throws std::bad_alloc when there is no memory.
void* AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(void* block);

struct LargeBlockFree {
  void operator()(void* block) const { FreeLargeBlock(block); }
};

}  // namespace orvmodule

#endif  // MODULE_SYSTEM_LARGEBLOCK_H_
