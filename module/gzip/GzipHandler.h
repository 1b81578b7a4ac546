// The gzip handler's factory, for CreateObject.
#ifndef MODULE_GZIP_GZIPHANDLER_H_
#define MODULE_GZIP_GZIPHANDLER_H_

#include "interfaces/ArchiveInterfaces.h"
#include "system/EngineOptions.h"

namespace orvmodule::gzip {

// A new gzip handler with a reference count of 0 (the caller takes the first reference), whose
// engines run with `options`.
IInArchive* CreateGzipHandler(const EngineOptions& options);

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_GZIPHANDLER_H_
