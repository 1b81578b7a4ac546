// Helpers for the tests of the in-memory run: one call of the exported function, with what it
// printed and what it left in out and outSize.
#ifndef TESTS_ENTRY_MEMORYRUNTESTUTIL_H_
#define TESTS_ENTRY_MEMORYRUNTESTUTIL_H_

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Orv7ZipIntf.h"
#include "streams/BlockHeap.h"
#include "support/TestSupport.h"

namespace entrytest {

// What the host had put in out and outSize before the call, to see that they stay untouched.
inline void* const kUntouchedOut = reinterpret_cast<void*>(0xDEADBEEF);
constexpr unsigned int kUntouchedOutSize = 0xFEEDu;

struct RunOutcome {
  int result = -1;
  std::string printed;
  bool out_untouched = false;
  bool out_null = false;
  std::vector<uint8_t> data;  // the block's bytes, when out was set to a block
};

// Calls UncompressUsing7ZToBuffer and frees the block it hands back, as a host does.
inline RunOutcome RunBuffer(const void* in, unsigned int in_size, int type) {
  RunOutcome outcome;
  void* out = kUntouchedOut;
  unsigned int out_size = kUntouchedOutSize;
  outcome.printed = testsupport::CaptureStdout([&] {
    outcome.result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
        const_cast<void*>(in), in_size, static_cast<Orv7ZiplibIntf::CompressionType>(type), out,
        out_size);
  });
  outcome.out_untouched = out == kUntouchedOut && out_size == kUntouchedOutSize;
  if (!outcome.out_untouched) {
    outcome.out_null = out == nullptr;
    if (out != nullptr) {
      const auto* bytes = static_cast<const uint8_t*>(out);
      outcome.data.assign(bytes, bytes + out_size);
    } else if (out_size != 0) {
      outcome.data.resize(out_size);  // a null block with a size: always wrong, seen as data
    }
    BlockHeapRelease(out);
  }
  return outcome;
}

inline RunOutcome RunBuffer(const std::vector<uint8_t>& in, int type) {
  return RunBuffer(in.data(), static_cast<unsigned int>(in.size()), type);
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace entrytest

#endif  // TESTS_ENTRY_MEMORYRUNTESTUTIL_H_
