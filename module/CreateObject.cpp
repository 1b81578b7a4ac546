// The archive module's only export: CreateObject, which makes a handler for a format's class id.
#include "interfaces/ArchiveInterfaces.h"

#if defined(ORV_MODULE_HAS_XZ)
#include "xz/XzHandler.h"
#endif
#if defined(ORV_MODULE_HAS_GZIP)
#include "gzip/GzipHandler.h"
#endif
#if defined(ORV_MODULE_HAS_ZIP)
#include "zip/ZipHandler.h"
#endif

#if defined(_WIN32)
#define ORV_MODULE_EXPORT __declspec(dllexport)
#else
#define ORV_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// COM's answer for a class that this module does not implement.
#define ORV_CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)

namespace {

// A new handler for `class_id` with a count of 0, or null when the class is not ours.
IInArchive* CreateHandler(const GUID& class_id) {
#if defined(ORV_MODULE_HAS_XZ)
  if (class_id == kClsidXzHandler)
    return CreateXzHandler();
#endif
#if defined(ORV_MODULE_HAS_GZIP)
  if (class_id == kClsidGzipHandler)
    return CreateGzipHandler();
#endif
#if defined(ORV_MODULE_HAS_ZIP)
  if (class_id == kClsidZipHandler)
    return CreateZipHandler();
#endif
  (void)class_id;
  return nullptr;
}

}  // namespace

// Gives `*object` a handler with one reference for the caller. Only IInArchive (or IUnknown,
// which is the same pointer) is handed out.
extern "C" ORV_MODULE_EXPORT HRESULT WINAPI CreateObject(const GUID* class_id,
                                                         const GUID* interface_id, void** object) {
  if (object == nullptr)
    return E_POINTER;
  *object = nullptr;
  if (class_id == nullptr || interface_id == nullptr)
    return E_INVALIDARG;
  IInArchive* handler = CreateHandler(*class_id);
  if (handler == nullptr)
    return ORV_CLASS_E_CLASSNOTAVAILABLE;
  handler->AddRef();
  HRESULT hr = handler->QueryInterface(*interface_id, object);
  handler->Release();
  return hr;
}
