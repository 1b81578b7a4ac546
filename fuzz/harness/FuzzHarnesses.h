// The bodies of the fuzz targets, shared by the libFuzzer programs and by the test that replays
// every kept input. Each returns 0, and aborts when an invariant does not hold.
#ifndef FUZZ_HARNESS_FUZZHARNESSES_H_
#define FUZZ_HARNESS_FUZZHARNESSES_H_

#include <cstddef>
#include <cstdint>

// UncompressUsing7ZToBuffer on arbitrary bytes: the first byte picks xz or gzip.
int FuzzMemoryEntry(const uint8_t* data, size_t size);
// The archive module's zip handler on arbitrary bytes through an in-memory IInStream.
int FuzzZipHandler(const uint8_t* data, size_t size);
// The parallel inflate against ISA-L alone, on arbitrary deflate data or zlib's streams.
int FuzzParallelInflate(const uint8_t* data, size_t size);
// The path functions over arbitrary UTF-16 text.
int FuzzPathSyntax(const uint8_t* data, size_t size);
// Sequences of WideString operations against a plain model.
int FuzzWideString(const uint8_t* data, size_t size);

// Stops the process when `condition` is false, naming the broken invariant.
#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : FuzzCheckFailed(#condition, __FILE__, __LINE__))
[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);

#endif  // FUZZ_HARNESS_FUZZHARNESSES_H_
