// ReadProperty: one item property read through GetProperty into a plain value.
#ifndef TESTS_SUPPORT_PROPERTYREADER_H_
#define TESTS_SUPPORT_PROPERTYREADER_H_

#include <cstdint>
#include <string>

#include "interfaces/ArchiveInterfaces.h"

namespace testsupport {

// A PROPVARIANT's content, copied out (the record itself is cleared with VariantClear).
struct PropertyValue {
  HRESULT result = E_FAIL;  // GetProperty's result
  VARTYPE vt = VT_EMPTY;
  uint64_t number = 0;   // VT_UI4, VT_UI8
  bool flag = false;     // VT_BOOL (true for VARIANT_TRUE)
  int16_t raw_bool = 0;  // VT_BOOL as stored
  FILETIME time{};       // VT_FILETIME
  std::u16string text;   // VT_BSTR
  uint64_t TimeTicks() const { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }
};

PropertyValue ReadProperty(IInArchive* handler, uint32_t index, PROPID prop_id);

}  // namespace testsupport

#endif  // TESTS_SUPPORT_PROPERTYREADER_H_
