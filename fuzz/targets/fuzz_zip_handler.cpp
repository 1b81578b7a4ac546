// libFuzzer entry of the zip_handler target.
#include "FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzZipHandler(data, size);
}
