// QuorCurrentWorkingDirectory: changes the process's working directory for a scope and puts the
// host's back afterwards.
//
// The constructor records the working directory that the process has then; the destructor
// restores it when ChangeWorkingDirectory has changed it. Where the working directory cannot be
// recorded (it was removed, say), ChangeWorkingDirectory refuses, so that an object never leaves
// the process in a folder it cannot return from.
//
// Thread safety: the working directory belongs to the whole process. Nothing else may depend on
// it, or change it, while such an object lives; objects must be destroyed in the reverse order
// of their making. Not copyable.
#ifndef QUORBASE_QUORCURRENTWORKINGDIRECTORY_H_
#define QUORBASE_QUORCURRENTWORKINGDIRECTORY_H_

#include <string>

#include "quorbase/QuorBaseExport.h"
#include "quorbase/QuorResult.h"
#include "quorbase/QuorString.h"

class QUORBASE_API QuorCurrentWorkingDirectory {
 public:
  QuorCurrentWorkingDirectory();
  // Restores the recorded working directory if it was changed; keeps the thread's last error.
  ~QuorCurrentWorkingDirectory();
  QuorCurrentWorkingDirectory(const QuorCurrentWorkingDirectory&) = delete;
  QuorCurrentWorkingDirectory& operator=(const QuorCurrentWorkingDirectory&) = delete;

  // Makes `directory` the process's working directory. Failure (the working directory is then
  // unchanged): an empty text (ERROR_PATH_NOT_FOUND), a working directory that could not be
  // recorded at construction (its code), or the system's refusal (its code).
  QuorResult ChangeWorkingDirectory(const QuorString& directory);

  // The working directory recorded at construction; empty when it could not be recorded.
  const WCHAR* Recorded() const { return recorded_.c_str(); }

 private:
  std::basic_string<WCHAR> recorded_;
  DWORD record_error_ = ERROR_SUCCESS;
  bool changed_ = false;
};

#endif  // QUORBASE_QUORCURRENTWORKINGDIRECTORY_H_
