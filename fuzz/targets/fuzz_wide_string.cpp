// libFuzzer entry of the wide_string target.
#include "FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzWideString(data, size);
}
