// The exported in-memory entry point, the release of its block, and the library's marker.
#include "Orv7ZipIntf.h"

#include "entry/MemoryRun.h"
#include "interfaces/ArchiveFormats.h"
#include "streams/BlockHeap.h"

namespace Orv7ZiplibIntf {

int UncompressUsing7ZToBuffer(void* in, unsigned int inSize, CompressionType type, void*& out,
                              unsigned int& outSize) {
  // The run's output is one block: only a format of one item has one.
  const ArchiveFormat* format = FormatOfValue(type);
  if (format == nullptr || !format->single_item)
    return 0;
  return RunInMemory(in, inSize, format->class_id, out, outSize);
}

void FreeUncompressedBuffer(void* buffer) {
  BlockHeapRelease(buffer);
}

}  // namespace Orv7ZiplibIntf

extern "C" int OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf(void) {
  return 1;
}
