// The archive module's only export: CreateObject, which makes a handler for a format's class id.
#include <iterator>
#include <string_view>

#include "gzip/GzipHandler.h"
#include "interfaces/ArchiveFormats.h"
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

// The factory of each format's handler (a new handler with a count of 0), by the format's name
// in the format table (interfaces/ArchiveFormats.h), which gives its class. The library shares
// that table and must never link the module, so the factories are listed here.
struct HandlerFactory {
  std::string_view format;
  IInArchive* (*create)(const orvmodule::EngineOptions& options);
};

constexpr HandlerFactory kHandlerFactories[] = {
    {"xz", orvmodule::xz::CreateXzHandler},
    {"gzip", orvmodule::gzip::CreateGzipHandler},
    {"zip", orvmodule::zip::CreateZipHandler},
};

constexpr const HandlerFactory* FactoryOf(const ArchiveFormat& format) {
  for (const HandlerFactory& factory : kHandlerFactories) {
    if (factory.format == format.name)
      return &factory;
  }
  return nullptr;
}

// Every format of the table has one factory, and there are no others. (Counted by names, not
// compared by addresses, which some compilers cannot compare in a constant expression under the
// sanitizers.)
constexpr bool EveryFormatHasOneFactory() {
  for (const ArchiveFormat& format : kArchiveFormats) {
    int factories = 0;
    for (const HandlerFactory& factory : kHandlerFactories)
      factories += factory.format == format.name ? 1 : 0;
    if (factories != 1)
      return false;
  }
  return std::size(kHandlerFactories) == std::size(kArchiveFormats);
}
static_assert(EveryFormatHasOneFactory(), "one handler factory for each format of the table");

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
  const ArchiveFormat* format = FormatOfClassId(*class_id);
  if (format == nullptr)
    return CLASS_E_CLASSNOTAVAILABLE;
  IInArchive* handler = FactoryOf(*format)->create(orvmodule::DefaultEngineOptions());
  handler->AddRef();
  const HRESULT hr = handler->QueryInterface(*interface_id, object);
  handler->Release();
  return hr;
}
