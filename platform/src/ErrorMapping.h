// The one errno -> Win32 error table of the platform layer (internal).
#ifndef ORVPLATFORM_SRC_ERRORMAPPING_H_
#define ORVPLATFORM_SRC_ERRORMAPPING_H_

#include <string>

#include "orvplatform/Win32Api.h"

namespace orvplatform {

// The Windows error code for `error_number`.
DWORD Win32ErrorFromErrno(int error_number);

// As Win32ErrorFromErrno, for a failure on `posix_path`: ENOENT is ERROR_FILE_NOT_FOUND when the
// path's parent folder exists, else ERROR_PATH_NOT_FOUND, as Windows tells the two apart.
DWORD Win32ErrorForPath(int error_number, const std::string& posix_path);

// Sets the thread's last error from `error_number` (and `posix_path`).
void SetLastErrorFromErrno(int error_number);
void SetLastErrorForPath(int error_number, const std::string& posix_path);

}  // namespace orvplatform

#endif  // ORVPLATFORM_SRC_ERRORMAPPING_H_
