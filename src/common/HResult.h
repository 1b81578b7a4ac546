// HRESULT helpers: the result of an operation whose system call failed.
#ifndef SRC_COMMON_HRESULT_H_
#define SRC_COMMON_HRESULT_H_

#include "interfaces/SystemApi.h"

// Made from the thread's last system error code e: 0 gives E_FAIL; e > 0 gives 0x80070000 with
// the low 16 bits of e; a negative e (read as a signed 32-bit number) is returned unchanged.
HRESULT HResultFromLastError();

// The same mapping for a given code.
HRESULT HResultFromErrorCode(DWORD code);

#endif  // SRC_COMMON_HRESULT_H_
