// libFuzzer entry of the memory_entry target.
#include "FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzMemoryEntry(data, size);
}
