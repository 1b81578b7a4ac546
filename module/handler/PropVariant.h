// Setters that fill a PROPVARIANT out argument with one typed value.
#ifndef MODULE_HANDLER_PROPVARIANT_H_
#define MODULE_HANDLER_PROPVARIANT_H_

#include <cstdint>

#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule {

// Each setter overwrites `value` without freeing what it held: the caller passes a cleared
// (VT_EMPTY) record, as GetProperty's contract says, and owns what is put in it (a BSTR is freed
// with VariantClear or SysFreeString).
// REQUIRES: value != nullptr.
void SetPropEmpty(PROPVARIANT* value);
void SetPropUi4(PROPVARIANT* value, UInt32 number);
void SetPropUi8(PROPVARIANT* value, UInt64 number);
// VT_BOOL holds VARIANT_TRUE (-1) or VARIANT_FALSE (0).
void SetPropBool(PROPVARIANT* value, bool flag);
void SetPropFileTime(PROPVARIANT* value, const FILETIME& time);
// A copy of the zero-terminated `text` from SysAllocString. E_OUTOFMEMORY (value left VT_EMPTY)
// when it cannot be allocated.
HRESULT SetPropBstr(PROPVARIANT* value, const WCHAR* text);

}  // namespace orvmodule

#endif  // MODULE_HANDLER_PROPVARIANT_H_
