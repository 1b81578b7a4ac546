// Fuzz body: the in-memory entry point on arbitrary bytes, xz or gzip.
#include <cstdlib>

#include "FuzzHarnesses.h"
#include "Orv7ZipIntf.h"
#include "binding/ArchiveLibrary.h"

namespace {

// Keeps the archive module loaded for the whole process, so that each run's unload only lowers
// the loader's count: an instrumented module must not be unmapped while the fuzzer still
// watches its coverage counters.
struct ModulePin {
  ModulePin() { loaded = library.Load(kArchiveLibraryName); }
  ArchiveLibrary library;
  bool loaded = false;
};

}  // namespace

int FuzzMemoryEntry(const uint8_t* data, size_t size) {
  static ModulePin pin;
  FUZZ_CHECK(pin.loaded);
  if (size == 0)
    return 0;
  const auto type =
      (data[0] & 1) != 0 ? Orv7ZiplibIntf::CompressionTypeXz : Orv7ZiplibIntf::CompressionTypeGzip;
  int untouched = 0;
  void* out = &untouched;
  unsigned int out_size = 0xDEADBEEF;
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
      const_cast<uint8_t*>(data + 1), static_cast<unsigned int>(size - 1), type, out, out_size);
  FUZZ_CHECK(result == 0 || result == 1);
  if (out == &untouched) {
    // Failed before extraction: nothing was handed over.
    FUZZ_CHECK(result == 1);
    FUZZ_CHECK(out_size == 0xDEADBEEF);
    return 0;
  }
  FUZZ_CHECK(out != nullptr || out_size == 0);
  std::free(out);
  return 0;
}
