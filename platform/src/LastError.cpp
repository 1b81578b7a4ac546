// The thread's last error code, kept per thread as Windows keeps it.
#include "orvplatform/Win32Api.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

extern "C" DWORD GetLastError(void) {
  return last_error;
}

extern "C" void SetLastError(DWORD code) {
  last_error = code;
}
