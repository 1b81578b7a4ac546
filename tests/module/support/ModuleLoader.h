// LoadedModule: the archive module loaded by its bare name, as the library loads it.
#ifndef TESTS_MODULE_SUPPORT_MODULELOADER_H_
#define TESTS_MODULE_SUPPORT_MODULELOADER_H_

#include "binding/ArchiveLibrary.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"

namespace moduletest {

// Loads "7z.dll" as a run does (ArchiveLibrary) and looks up CreateObject; unloads on destruction.
// REQUIRES: every object created through it is released before it is destroyed.
// Thread safety: none.
class LoadedModule {
 public:
  LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool Loaded() const { return create_object_ != nullptr; }
  CreateObjectFunc CreateObjectEntry() const { return create_object_; }

  // CreateObject(class_id, IInArchive); the handler is null unless the result is S_OK.
  HRESULT CreateHandler(const GUID& class_id, ComPtr<IInArchive>* handler) const;
  // A handler, or a test failure (and null) when it cannot be created.
  ComPtr<IInArchive> Handler(const GUID& class_id) const;

 private:
  ArchiveLibrary library_;
  CreateObjectFunc create_object_ = nullptr;
};

}  // namespace moduletest

#endif  // TESTS_MODULE_SUPPORT_MODULELOADER_H_
