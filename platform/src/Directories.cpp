// CreateDirectoryW over mkdir.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "ErrorMapping.h"
#include "PathConversion.h"
#include "orvplatform/Win32Api.h"

// The folder gets mode 0777 less the umask; the security attributes are not used.
extern "C" BOOL CreateDirectoryW(LPCWSTR path_name, LPSECURITY_ATTRIBUTES /*security_attributes*/) {
  std::string path;
  if (!orvplatform::PosixPath(path_name == nullptr ? u"" : path_name, &path))
    return FALSE;
  if (mkdir(path.c_str(), 0777) != 0) {
    // mkdir fails with ENOENT only for a missing parent (or the empty name).
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : orvplatform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
