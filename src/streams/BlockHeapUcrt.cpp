// The block heap as the Universal C Runtime's, whatever C runtime the library itself runs on.
#include "streams/BlockHeap.h"

// malloc, realloc and free of api-ms-win-crt-heap-l1-1-0.dll (ucrtbase.dll's), imported under
// names of their own so that they do not meet the build's own C runtime; the import library is
// made from cmake/windows/UcrtHeap.def.
extern "C" {
__declspec(dllimport) void* orv_ucrt_malloc(size_t bytes);
__declspec(dllimport) void* orv_ucrt_realloc(void* block, size_t bytes);
__declspec(dllimport) void orv_ucrt_free(void* block);
}

void* BlockHeapAllocate(size_t bytes) {
  return orv_ucrt_malloc(bytes);
}

void* BlockHeapResize(void* block, size_t bytes) {
  return orv_ucrt_realloc(block, bytes);
}

void BlockHeapRelease(void* block) {
  orv_ucrt_free(block);
}
