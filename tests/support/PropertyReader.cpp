// ReadProperty: GetProperty, copy the value out, VariantClear.
#include "support/PropertyReader.h"

#include <cstring>

namespace testsupport {

PropertyValue ReadProperty(IInArchive* handler, uint32_t index, PROPID prop_id) {
  PROPVARIANT value;
  std::memset(static_cast<void*>(&value), 0, sizeof(value));
  PropertyValue result;
  result.result = handler->GetProperty(index, prop_id, &value);
  result.vt = value.vt;
  switch (value.vt) {
    case VT_UI4:
      result.number = value.ulVal;
      break;
    case VT_UI8:
      result.number = value.uhVal.QuadPart;
      break;
    case VT_BOOL:
      result.raw_bool = value.boolVal;
      result.flag = value.boolVal == VARIANT_TRUE;
      break;
    case VT_FILETIME:
      result.time = value.filetime;
      break;
    case VT_BSTR:
      if (value.bstrVal != nullptr)
        result.text.assign(value.bstrVal, value.bstrVal + SysStringLen(value.bstrVal));
      break;
    default:
      break;
  }
  // As a host does on Windows, where PROPVARIANT and VARIANT are distinct types of one layout.
  VariantClear(reinterpret_cast<VARIANTARG*>(&value));
  return result;
}

}  // namespace testsupport
