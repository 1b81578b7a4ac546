// The mapping from a system error code to a COM-style result.
#include "common/HResult.h"

HRESULT HResultFromErrorCode(DWORD code) {
  const auto signed_code = static_cast<HRESULT>(code);
  if (signed_code == 0)
    return E_FAIL;
  if (signed_code < 0)
    return signed_code;
  return static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu));
}

HRESULT HResultFromLastError() {
  return HResultFromErrorCode(GetLastError());
}
