// OpenWorkingDirectory and SetWorkingDirectoryByHandle: a way back to a working directory that
// holds even when the folder has been removed or renamed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ErrorMapping.h"
#include "FileHandles.h"
#include "orvplatform/Win32Api.h"

namespace orvplatform {

// O_PATH: the folder need not be readable, only entered, as chdir needs.
HANDLE OpenWorkingDirectory() {
  const int fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) {
    SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  return HandleFromFd(fd);
}

BOOL SetWorkingDirectoryByHandle(HANDLE folder) {
  const int fd = FdFromHandle(folder);
  if (fd == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (fchdir(fd) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

}  // namespace orvplatform
