// The gzip handler's factory, for CreateObject.
#ifndef MODULE_GZIP_GZIPHANDLER_H_
#define MODULE_GZIP_GZIPHANDLER_H_

#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule::gzip {

// A new gzip handler with a reference count of 0 (the caller takes the first reference).
IInArchive* CreateGzipHandler();

}  // namespace orvmodule::gzip

#endif  // MODULE_GZIP_GZIPHANDLER_H_
