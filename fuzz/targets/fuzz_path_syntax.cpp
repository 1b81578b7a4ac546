// libFuzzer entry of the path_syntax target.
#include "FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzPathSyntax(data, size);
}
