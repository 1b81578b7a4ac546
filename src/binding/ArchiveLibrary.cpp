// ArchiveLibrary: loading, unloading and the CreateObject lookup.
#include "binding/ArchiveLibrary.h"

#include "binding/ModuleSearch.h"

bool ArchiveLibrary::Load(const WCHAR* file_name) {
  if (!module_.Close())
    return false;
  module_ = ModuleHandle(LoadModuleByName(file_name));
  return module_.IsValid();
}

bool ArchiveLibrary::Unload() {
  return module_.Close();
}

CreateObjectFunc ArchiveLibrary::GetCreateObject() const {
  if (!module_.IsValid())
    return nullptr;
  // GetProcAddress gives a generic function pointer; CreateObject's signature is the archive
  // library's published one. The cast goes through void(*)(), the type that stands for any
  // function.
  FARPROC entry = GetProcAddress(module_.Get(), "CreateObject");
  return reinterpret_cast<CreateObjectFunc>(reinterpret_cast<void (*)()>(entry));
}
