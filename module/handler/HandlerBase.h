// HandlerBase: the common base of the module's archive handlers (IInArchive on ComObject).
#ifndef MODULE_HANDLER_HANDLERBASE_H_
#define MODULE_HANDLER_HANDLERBASE_H_

#include "common/ComObject.h"
#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule {

// Answers QueryInterface for IUnknown and IInArchive, and gives the rarely used slots their
// defaults: no archive properties, no property table. A handler implements Open, Close,
// GetNumberOfItems, GetProperty and Extract.
//
// Thread safety: none; a handler is used on one thread at a time, as the host drives it.
// Ownership: reference-counted through ComObject; created with a count of 0.
class HandlerBase : public ComObject<IInArchive> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

  // No archive-level properties: every id reads as VT_EMPTY.
  HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID prop_id, PROPVARIANT* value) override;
  HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UInt32* num_props) override;
  HRESULT STDMETHODCALLTYPE GetPropertyInfo(UInt32 index, BSTR* name, PROPID* prop_id,
                                            VARTYPE* var_type) override;
  HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UInt32* num_props) override;
  HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* prop_id,
                                                   VARTYPE* var_type) override;
};

}  // namespace orvmodule

#endif  // MODULE_HANDLER_HANDLERBASE_H_
