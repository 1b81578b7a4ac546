// The block heap as the C runtime the library is built with.
#include "streams/BlockHeap.h"

#include <cstdlib>

void* BlockHeapAllocate(size_t bytes) {
  return std::malloc(bytes);
}

void* BlockHeapResize(void* block, size_t bytes) {
  return std::realloc(block, bytes);
}

void BlockHeapRelease(void* block) {
  std::free(block);
}
