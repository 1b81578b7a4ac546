// LoadedModule: the archive library loaded as a run loads it, and handlers made by CreateObject.
#include "module/support/ModuleLoader.h"

#include <gtest/gtest.h>

namespace moduletest {

// Loads the archive library and turns its CreateObject entry into owned handler pointers. Either
// failure in the constructor leaves create_object_ null, which Loaded and CreateHandler test
// later, so a failed load yields E_FAIL instead of a call through null.
LoadedModule::LoadedModule() {
  if (!library_.Load(kArchiveLibraryName)) {
    ADD_FAILURE() << "loading 7z.dll failed, error " << GetLastError();
    return;
  }
  create_object_ = library_.GetCreateObject();
  if (create_object_ == nullptr)
    ADD_FAILURE() << "7z.dll has no CreateObject";
}

HRESULT LoadedModule::CreateHandler(const GUID& class_id, ComPtr<IInArchive>* handler) const {
  handler->Reset();
  if (create_object_ == nullptr)
    return E_FAIL;
  void* object = nullptr;
  HRESULT hr = create_object_(&class_id, &kIidInArchive, &object);
  if (hr == S_OK && object != nullptr) {
    // Takes over the reference CreateObject returned.
    handler->Attach(static_cast<IInArchive*>(object));
  } else if (object != nullptr) {
    // An object delivered with another result is dropped, keeping the caller's pointer null.
    static_cast<IInArchive*>(object)->Release();
  }
  return hr;
}

ComPtr<IInArchive> LoadedModule::Handler(const GUID& class_id) const {
  ComPtr<IInArchive> handler;
  HRESULT hr = CreateHandler(class_id, &handler);
  EXPECT_EQ(hr, S_OK) << "CreateObject failed";
  return handler;
}

}  // namespace moduletest
