// ClearValue: emptying a property value, by type.
#include "callbacks/PropertyValue.h"

#include <cstring>

namespace {

// Types whose value owns nothing, so that setting the record to zero empties it.
bool IsClearedInPlace(VARTYPE type) {
  switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_FILETIME:
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT ClearValue(PROPVARIANT* value) {
  if (value->vt == VT_EMPTY)
    return S_OK;
  if (IsClearedInPlace(value->vt)) {
    std::memset(static_cast<void*>(value), 0, sizeof(*value));
    return S_OK;
  }
  return VariantClear(reinterpret_cast<VARIANTARG*>(value));
}
