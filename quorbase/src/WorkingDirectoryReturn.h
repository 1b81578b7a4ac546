// WorkingDirectoryReturn: the way back to the working directory that the process has when it is
// made (internal). One file for each system gives it.
#ifndef QUORBASE_SRC_WORKINGDIRECTORYRETURN_H_
#define QUORBASE_SRC_WORKINGDIRECTORYRETURN_H_

#include <string>

#include "interfaces/SystemApi.h"

// Linux holds a handle to the folder, which leads back to it even once it has been removed;
// Windows keeps the recorded path (it does not let a process's working directory be removed).
// Ownership: owns what it holds. Thread safety: none; the working directory is the process's.
class WorkingDirectoryReturn {
 public:
  // `recorded` is the working directory's path as read now, or empty with `record_error` set.
  WorkingDirectoryReturn(const std::basic_string<WCHAR>& recorded, DWORD record_error);
  ~WorkingDirectoryReturn();
  WorkingDirectoryReturn(const WorkingDirectoryReturn&) = delete;
  WorkingDirectoryReturn& operator=(const WorkingDirectoryReturn&) = delete;

  // ERROR_SUCCESS when there is a way back; else why there is none.
  DWORD Error() const { return error_; }
  // Makes the held folder the working directory again; false with the last error set.
  bool Return() const;

 private:
  HANDLE folder_ = INVALID_HANDLE_VALUE;  // Linux
  std::basic_string<WCHAR> path_;         // Windows
  DWORD error_ = ERROR_SUCCESS;
};

#endif  // QUORBASE_SRC_WORKINGDIRECTORYRETURN_H_
