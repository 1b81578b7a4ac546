// VariantClear: frees what a tagged value owns and leaves it empty.
#include "orvplatform/Win32Api.h"

namespace {

constexpr VARTYPE kByRef = 0x4000;
constexpr VARTYPE kArray = 0x2000;

// The types that a VARIANT may hold by value and that need nothing or only a BSTR freed.
bool IsPlainVariantType(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_ERROR:
    case VT_BOOL:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Arrays (VT_ARRAY) and records (VT_RECORD) are not supported here, as nothing in this system
// builds them, and are refused like any other type that a VARIANT cannot hold.
extern "C" HRESULT VariantClear(VARIANTARG* value) {
  if (value == nullptr)
    return E_INVALIDARG;
  const VARTYPE type = value->vt;
  if (type & kByRef) {
    // A reference owns nothing; VT_VARIANT is valid only by reference.
    const VARTYPE base = type & ~kByRef;
    if (!IsPlainVariantType(base) && base != VT_VARIANT && base != VT_UNKNOWN &&
        base != VT_DISPATCH) {
      return DISP_E_BADVARTYPE;
    }
  } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    if (value->punkVal != nullptr)
      value->punkVal->Release();
  } else if (type & kArray || !IsPlainVariantType(type)) {
    return DISP_E_BADVARTYPE;
  } else if (type == VT_BSTR) {
    SysFreeString(value->bstrVal);
  }
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  value->uhVal.QuadPart = 0;
  return S_OK;
}
