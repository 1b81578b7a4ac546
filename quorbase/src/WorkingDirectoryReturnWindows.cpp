// WorkingDirectoryReturn on Windows: the recorded path, since Windows does not let a process's
// working directory be removed.
#include "WorkingDirectoryReturn.h"

WorkingDirectoryReturn::WorkingDirectoryReturn(const std::basic_string<WCHAR>& recorded,
                                               DWORD record_error)
    : path_(recorded), error_(record_error) {}

WorkingDirectoryReturn::~WorkingDirectoryReturn() = default;

bool WorkingDirectoryReturn::Return() const {
  return SetCurrentDirectoryW(path_.c_str()) != FALSE;
}
