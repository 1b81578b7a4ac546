// HandlerBase: QueryInterface and the default answers of the rarely used IInArchive slots.
#include "handler/HandlerBase.h"

#include "handler/PropVariant.h"

namespace orvmodule {

// Supplies the parts of IInArchive that do not depend on a format. QueryInterface hands out this
// object with a new reference, and the other slots report that there is nothing to list: both
// counts are 0, so no index is valid for the matching info calls. No state is kept here, so the
// calls may come in any order.
HRESULT HandlerBase::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr)
    return E_POINTER;
  if (iid == kIidUnknown || iid == kIidInArchive) {
    *object = static_cast<IInArchive*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT HandlerBase::GetArchiveProperty(PROPID /*prop_id*/, PROPVARIANT* value) {
  if (value == nullptr)
    return E_POINTER;
  SetPropEmpty(value);
  return S_OK;
}

HRESULT HandlerBase::GetNumberOfProperties(UInt32* num_props) {
  if (num_props == nullptr)
    return E_POINTER;
  *num_props = 0;
  return S_OK;
}

HRESULT HandlerBase::GetPropertyInfo(UInt32 /*index*/, BSTR* name, PROPID* /*prop_id*/,
                                     VARTYPE* /*var_type*/) {
  // Cleared although the call fails, so a caller that frees the name regardless does not free an
  // uninitialised pointer.
  if (name != nullptr)
    *name = nullptr;
  return E_INVALIDARG;
}

HRESULT HandlerBase::GetNumberOfArchiveProperties(UInt32* num_props) {
  if (num_props == nullptr)
    return E_POINTER;
  *num_props = 0;
  return S_OK;
}

HRESULT HandlerBase::GetArchivePropertyInfo(UInt32 /*index*/, BSTR* name, PROPID* /*prop_id*/,
                                            VARTYPE* /*var_type*/) {
  if (name != nullptr)
    *name = nullptr;
  return E_INVALIDARG;
}

}  // namespace orvmodule
