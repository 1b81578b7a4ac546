// libFuzzer entry of the parallel_inflate target.
#include "FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzParallelInflate(data, size);
}
