// ArchiveLibrary: loading, unloading and the CreateObject lookup.
#include "archive/ArchiveLibrary.h"

#include "archive/ModuleSearch.h"

ArchiveLibrary::~ArchiveLibrary() {
  Unload();
}

bool ArchiveLibrary::Load(const WCHAR* file_name) {
  if (!Unload())
    return false;
  module_ = LoadModuleByName(file_name);
  return module_ != nullptr;
}

bool ArchiveLibrary::Unload() {
  if (module_ == nullptr)
    return true;
  if (!FreeLibrary(module_))
    return false;
  module_ = nullptr;
  return true;
}

CreateObjectFunc ArchiveLibrary::GetCreateObject() const {
  if (module_ == nullptr)
    return nullptr;
  // GetProcAddress gives a generic function pointer; CreateObject's signature is the archive
  // library's published one. The cast goes through void(*)(), the type that stands for any
  // function.
  FARPROC entry = GetProcAddress(module_, "CreateObject");
  return reinterpret_cast<CreateObjectFunc>(reinterpret_cast<void (*)()>(entry));
}

const GUID* HandlerClassIdFor(int compression_type) {
  switch (compression_type) {
    case 1:
      return &kClsidXzHandler;
    case 2:
      return &kClsidZipHandler;
    case 3:
      return &kClsidGzipHandler;
    default:
      return nullptr;
  }
}
