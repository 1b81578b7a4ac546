// LoadedModule: LoadLibraryW("7z.dll") + GetProcAddress("CreateObject").
#include "module/support/ModuleLoader.h"

#include <gtest/gtest.h>

namespace moduletest {

LoadedModule::LoadedModule() {
  // Spelled out, since WCHAR is char16_t here and wchar_t on Windows.
  static const WCHAR kModuleName[] = {'7', 'z', '.', 'd', 'l', 'l', 0};
  module_ = LoadLibraryW(kModuleName);
  if (module_ == nullptr) {
    ADD_FAILURE() << "LoadLibraryW(7z.dll) failed, error " << GetLastError();
    return;
  }
  // Through void(*)(): the documented way to convert between function pointer types.
  FARPROC entry = GetProcAddress(module_, "CreateObject");
  create_object_ = reinterpret_cast<CreateObjectFunc>(reinterpret_cast<void (*)()>(entry));
  if (create_object_ == nullptr)
    ADD_FAILURE() << "7z.dll has no CreateObject";
}

LoadedModule::~LoadedModule() {
  if (module_ != nullptr)
    FreeLibrary(module_);
}

HRESULT LoadedModule::CreateHandler(const GUID& class_id, ComPtr<IInArchive>* handler) const {
  handler->Reset();
  if (create_object_ == nullptr)
    return E_FAIL;
  void* object = nullptr;
  HRESULT hr = create_object_(&class_id, &kIidInArchive, &object);
  if (hr == S_OK && object != nullptr) {
    handler->Attach(static_cast<IInArchive*>(object));
  } else if (object != nullptr) {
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
