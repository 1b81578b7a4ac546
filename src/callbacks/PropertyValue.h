// PropertyValue: one item property as the archive handler's GetProperty fills it, cleared when
// it goes.
#ifndef SRC_CALLBACKS_PROPERTYVALUE_H_
#define SRC_CALLBACKS_PROPERTYVALUE_H_

#include "interfaces/SystemApi.h"

// Empties `value`: nothing for VT_EMPTY; the whole record set to zero for the plain number,
// boolean and time types (VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_ERROR, VT_BOOL, VT_I1,
// VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_INT, VT_UINT, VT_FILETIME); VariantClear for every other
// type, which frees what the value owns (a BSTR's text) — VT_I8 among them. Returns 0 or
// VariantClear's result.
HRESULT ClearValue(PROPVARIANT* value);

// A PROPVARIANT that starts empty and is cleared with ClearValue on destruction, on every way
// out of the scope that reads it.
//
// Ownership: owns what the value holds. Not copyable. Thread safety: none; one thread.
class PropertyValue {
 public:
  PropertyValue() : value_() {}
  ~PropertyValue() { ClearValue(&value_); }
  PropertyValue(const PropertyValue&) = delete;
  PropertyValue& operator=(const PropertyValue&) = delete;

  // The record, for GetProperty to fill.
  PROPVARIANT* Get() { return &value_; }
  const PROPVARIANT& operator*() const { return value_; }
  const PROPVARIANT* operator->() const { return &value_; }

 private:
  PROPVARIANT value_;
};

#endif  // SRC_CALLBACKS_PROPERTYVALUE_H_
