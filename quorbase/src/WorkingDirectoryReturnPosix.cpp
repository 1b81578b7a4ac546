// WorkingDirectoryReturn on Linux: a handle to the folder itself.
#include "WorkingDirectoryReturn.h"

// Opens the working directory once, at construction, and returns through that handle, so the
// recorded path and its read error go unused.
WorkingDirectoryReturn::WorkingDirectoryReturn(const std::basic_string<WCHAR>& /*recorded*/,
                                               DWORD /*record_error*/)
    : folder_(orvplatform::OpenWorkingDirectory()) {
  if (folder_ == INVALID_HANDLE_VALUE)
    error_ = GetLastError();
}

WorkingDirectoryReturn::~WorkingDirectoryReturn() {
  if (folder_ != INVALID_HANDLE_VALUE)
    CloseHandle(folder_);
}

// REQUIRES: Error() is ERROR_SUCCESS; otherwise folder_ holds no folder to return to.
bool WorkingDirectoryReturn::Return() const {
  return orvplatform::SetWorkingDirectoryByHandle(folder_) != FALSE;
}
