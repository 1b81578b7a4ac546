// The zip archive handler of the archive module.
#ifndef MODULE_ZIP_ZIPHANDLER_H_
#define MODULE_ZIP_ZIPHANDLER_H_

#include "interfaces/ArchiveInterfaces.h"
#include "system/EngineOptions.h"

namespace orvmodule::zip {

// A new zip handler with a reference count of 0 (the caller takes the first reference).
IInArchive* CreateZipHandler(const EngineOptions& options);

}  // namespace orvmodule::zip

#endif  // MODULE_ZIP_ZIPHANDLER_H_
