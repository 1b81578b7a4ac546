// How the module's multi-core engines may use the machine: a value handed to each handler and
// decoder when it is made. The shipped module makes it from what the system grants the process
// (DefaultEngineOptions); tests, benchmarks and fuzz harnesses make handlers with their own. No
// part of the module reads the process environment. Tests refuse threads and buffers through
// system/EngineResources.h, not through these.
#ifndef MODULE_SYSTEM_ENGINEOPTIONS_H_
#define MODULE_SYSTEM_ENGINEOPTIONS_H_

#include <cstddef>
#include <cstdint>

namespace orvmodule {

struct EngineOptions {
  // Threads an engine may start beside the caller's; 0 keeps every engine on the caller's thread.
  // Fewer are used where fewer can be started.
  unsigned workers = 0;
  // Bytes an engine may hold beyond the caller's input and output, across all its threads.
  // 256 MiB: the parallel inflate needs about two chunks in flight per worker to run at three
  // times ISA-L's speed on 15 cores; with 64 MiB it ran at ISA-L's.
  size_t memory_budget_bytes = 256u << 20;

  // The parallel inflate of one deflate stream (a gzip member, a zip entry).
  // Streams with fewer compressed bytes than this stay on the one-thread decoder.
  uint64_t parallel_inflate_min_bytes = 16u << 20;
  // Workers needed before a stream goes on the parallel path at all (with the caller's thread,
  // five cores).
  unsigned parallel_inflate_min_workers = 4;
  // Compressed bytes per chunk that a worker decodes.
  size_t parallel_inflate_chunk_bytes = 1u << 20;

  // The zip handler's decoding of small entries ahead of the host.
  bool zip_decode_ahead = true;
};

// The options the shipped module runs with: workers from the cores the system grants the
// process, less the caller's own; the budget as above, or a quarter of the memory that the system
// reports left (cgroup memory.max, RLIMIT_AS, RLIMIT_DATA) where that is less, and fewer
// workers under an address-space limit (each maps a stack).
EngineOptions DefaultEngineOptions();

}  // namespace orvmodule

#endif  // MODULE_SYSTEM_ENGINEOPTIONS_H_
