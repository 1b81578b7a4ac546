// The xz handler's factory, for CreateObject.
#ifndef MODULE_XZ_XZHANDLER_H_
#define MODULE_XZ_XZHANDLER_H_

#include "interfaces/ArchiveInterfaces.h"
#include "system/EngineOptions.h"

namespace orvmodule::xz {

// A new xz handler with a reference count of 0 (the caller takes the first reference).
IInArchive* CreateXzHandler(const EngineOptions& options);

}  // namespace orvmodule::xz

#endif  // MODULE_XZ_XZHANDLER_H_
