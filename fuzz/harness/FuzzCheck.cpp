// The failure path of FUZZ_CHECK.
#include <cstdio>
#include <cstdlib>

#include "FuzzHarnesses.h"

void FuzzCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::abort();
}
