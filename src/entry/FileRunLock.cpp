// FileRunLock: the process-wide mutex of the file and folder runs.
#include "entry/FileRunLock.h"

namespace {
// Never destroyed, so that a host thread still in a run while the process exits finds it whole;
// and the mutex is not trivially destructible everywhere (mingw-w64).
std::mutex& FileRunMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
}  // namespace

FileRunLock::FileRunLock() : guard_(FileRunMutex()) {}
