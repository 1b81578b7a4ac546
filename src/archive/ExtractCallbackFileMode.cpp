// ExtractCallback's file mode: writing each item to a file under the output directory.
#include "archive/ExtractCallback.h"

// File mode is not built yet: a file or folder run cannot extract, so GetStream refuses every
// item, and no item ever holds an output file that SetOperationResult would have to finish.
HRESULT ExtractCallback::GetStreamToFile(UInt32 /*index*/, ISequentialOutStream** out_stream,
                                         Int32 /*ask_extract_mode*/) {
  *out_stream = nullptr;
  return E_NOTIMPL;
}

HRESULT ExtractCallback::FinishFileItem() {
  return S_OK;
}
