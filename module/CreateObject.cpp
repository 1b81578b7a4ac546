// The archive module's only export: CreateObject, which makes a handler for a format's class id.
#include "gzip/GzipHandler.h"
#include "interfaces/ArchiveInterfaces.h"
#include "system/EngineOptions.h"
#include "xz/XzHandler.h"
#include "zip/ZipHandler.h"

#if defined(_WIN32)
#define ORV_MODULE_EXPORT __declspec(dllexport)
#else
#define ORV_MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Each format's class id and the factory of its handler (a new handler with a count of 0).
struct HandlerClass {
  const GUID& class_id;
  IInArchive* (*create)(const orvmodule::EngineOptions& options);
};

const HandlerClass kHandlerClasses[] = {
    {kClsidXzHandler, orvmodule::xz::CreateXzHandler},
    {kClsidGzipHandler, orvmodule::gzip::CreateGzipHandler},
    {kClsidZipHandler, orvmodule::zip::CreateZipHandler},
};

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
  for (const HandlerClass& handler_class : kHandlerClasses) {
    if (handler_class.class_id == *class_id) {
      IInArchive* handler = handler_class.create(orvmodule::DefaultEngineOptions());
      handler->AddRef();
      HRESULT hr = handler->QueryInterface(*interface_id, object);
      handler->Release();
      return hr;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}
