// BlockHeap: the heap of the memory run's output block, the one the host frees the block on.
#ifndef SRC_STREAMS_BLOCKHEAP_H_
#define SRC_STREAMS_BLOCKHEAP_H_

#include <cstddef>

// The block is handed to the host, who releases it with its C runtime's free(), so it must come
// from that runtime: the C runtime of the build on Linux (and for mingw hosts on msvcrt on
// Windows), the Universal C Runtime (ucrtbase.dll) that Visual Studio hosts use otherwise. CMake
// picks the definition (BlockHeap.cpp or BlockHeapUcrt.cpp).
//
// The three behave as malloc, realloc and free of that runtime.
// Thread safety: any thread.
void* BlockHeapAllocate(size_t bytes);
void* BlockHeapResize(void* block, size_t bytes);
void BlockHeapRelease(void* block);

#endif  // SRC_STREAMS_BLOCKHEAP_H_
