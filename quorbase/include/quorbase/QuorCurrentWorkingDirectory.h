// QuorCurrentWorkingDirectory: changes the process's working directory for a scope and puts the
// host's back afterwards.
//
// The constructor takes a way back to the working directory that the process has then; the
// destructor takes it when ChangeWorkingDirectory has changed the working directory. On Linux
// the way back is a handle to the folder itself, so a folder that was removed (whose path cannot
// be read) is returned to as well; on Windows it is the folder's path, which Windows does not
// let anyone remove meanwhile. Where there is no way back, ChangeWorkingDirectory refuses, so
// that an object never leaves the process in a folder it cannot return from.
//
// Thread safety: the working directory belongs to the whole process. Nothing else may depend on
// it, or change it, while such an object lives; objects must be destroyed in the reverse order
// of their making. Not copyable.
#ifndef QUORBASE_QUORCURRENTWORKINGDIRECTORY_H_
#define QUORBASE_QUORCURRENTWORKINGDIRECTORY_H_

#include <memory>
#include <string>

#include "quorbase/QuorBaseExport.h"
#include "quorbase/QuorResult.h"
#include "quorbase/QuorString.h"

class WorkingDirectoryReturn;

class QUORBASE_API QuorCurrentWorkingDirectory {
 public:
  QuorCurrentWorkingDirectory();
  // Restores the recorded working directory if it was changed; keeps the thread's last error.
  ~QuorCurrentWorkingDirectory();
  QuorCurrentWorkingDirectory(const QuorCurrentWorkingDirectory&) = delete;
  QuorCurrentWorkingDirectory& operator=(const QuorCurrentWorkingDirectory&) = delete;

  // Makes `directory` the process's working directory. Failure (the working directory is then
  // unchanged): an empty text (ERROR_PATH_NOT_FOUND), no way back taken at construction (its
  // code), or the system's refusal (its code).
  QuorResult ChangeWorkingDirectory(const QuorString& directory);

  // The working directory recorded at construction; empty when it could not be recorded.
  const WCHAR* Recorded() const { return recorded_.c_str(); }

 private:
  std::basic_string<WCHAR> recorded_;
  std::unique_ptr<WorkingDirectoryReturn> way_back_;
  bool changed_ = false;
};

#endif  // QUORBASE_QUORCURRENTWORKINGDIRECTORY_H_
