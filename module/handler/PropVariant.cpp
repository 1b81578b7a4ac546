// PROPVARIANT setters: the only place where the module writes tagged values.
#include "handler/PropVariant.h"

#include <cstring>

namespace orvmodule {

// Each typed setter first zeroes the whole record through SetPropEmpty, then writes the tag and
// its matching union member, so nothing of an earlier, wider value remains beside the new one.
void SetPropEmpty(PROPVARIANT* value) {
  std::memset(static_cast<void*>(value), 0, sizeof(*value));
  value->vt = VT_EMPTY;
}

void SetPropUi4(PROPVARIANT* value, UInt32 number) {
  SetPropEmpty(value);
  value->vt = VT_UI4;
  value->ulVal = number;
}

void SetPropUi8(PROPVARIANT* value, UInt64 number) {
  SetPropEmpty(value);
  value->vt = VT_UI8;
  value->uhVal.QuadPart = number;
}

void SetPropBool(PROPVARIANT* value, bool flag) {
  SetPropEmpty(value);
  value->vt = VT_BOOL;
  value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetPropFileTime(PROPVARIANT* value, const FILETIME& time) {
  SetPropEmpty(value);
  value->vt = VT_FILETIME;
  value->filetime = time;
}

HRESULT SetPropBstr(PROPVARIANT* value, const WCHAR* text) {
  SetPropEmpty(value);
  BSTR copy = SysAllocString(text);
  // The tag is written only once the copy exists, so a failure leaves an empty record. A null
  // `text` also ends here, as SysAllocString returns null for it.
  if (copy == nullptr)
    return E_OUTOFMEMORY;
  value->vt = VT_BSTR;
  value->bstrVal = copy;
  return S_OK;
}

}  // namespace orvmodule
