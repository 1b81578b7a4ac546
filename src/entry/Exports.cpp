// The exported in-memory entry point, the release of its block, and the library's marker.
#include "Orv7ZipIntf.h"

#include "binding/ArchiveLibrary.h"
#include "entry/MemoryRun.h"
#include "streams/BlockHeap.h"

namespace Orv7ZiplibIntf {

int UncompressUsing7ZToBuffer(void* in, unsigned int inSize, CompressionType type, void*& out,
                              unsigned int& outSize) {
  if (type != CompressionTypeXz && type != CompressionTypeGzip)
    return 0;
  return RunInMemory(in, inSize, *HandlerClassIdFor(type), out, outSize);
}

void FreeUncompressedBuffer(void* buffer) {
  BlockHeapRelease(buffer);
}

}  // namespace Orv7ZiplibIntf

extern "C" int OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf(void) {
  return 1;
}
