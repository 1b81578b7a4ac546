// Engine options that put every deflate stream of a linked handler on the parallel inflate, for
// the tests that compare it with the one-thread decoder on small inputs.
#ifndef TESTS_MODULE_SUPPORT_PARALLELEVERYWHERE_H_
#define TESTS_MODULE_SUPPORT_PARALLELEVERYWHERE_H_

#include <cstddef>

#include "system/EngineOptions.h"

namespace moduletest {

// Every member or entry on the parallel inflate, in chunks of `chunk` bytes on `workers` threads.
inline orvmodule::EngineOptions ParallelEverywhere(size_t chunk, unsigned workers) {
  orvmodule::EngineOptions options;
  options.workers = workers;
  options.parallel_inflate_min_workers = 2;
  options.parallel_inflate_min_bytes = 0;
  options.parallel_inflate_chunk_bytes = chunk;
  return options;
}

}  // namespace moduletest

#endif  // TESTS_MODULE_SUPPORT_PARALLELEVERYWHERE_H_
