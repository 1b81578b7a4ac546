// FILETIME from Unix time, for the time fields of archive headers.
#ifndef MODULE_HANDLER_FILETIME_H_
#define MODULE_HANDLER_FILETIME_H_

#include <cstdint>

#include "interfaces/ArchiveInterfaces.h"

namespace orvmodule {

// 100 ns units since 1601-01-01 UTC for `seconds` (+ `nanoseconds`, 0..999999999) since
// 1970-01-01 UTC. Times before 1601 clamp to 0. Written here rather than taken from the platform
// layer, which the Windows build of the module does not have.
FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds = 0);

}  // namespace orvmodule

#endif  // MODULE_HANDLER_FILETIME_H_
