// QuorCurrentWorkingDirectory: a scoped change of the process's working directory.
#include "quorbase/QuorCurrentWorkingDirectory.h"

namespace {

// The process's working directory, or empty text with *error set when it cannot be read.
std::basic_string<WCHAR> ReadWorkingDirectory(DWORD* error) {
  std::basic_string<WCHAR> text;
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  // The directory may change between the two calls; try again with the size then reported.
  while (needed != 0) {
    text.resize(needed);
    DWORD written = GetCurrentDirectoryW(needed, text.data());
    if (written == 0)
      break;
    if (written < needed) {
      text.resize(written);
      *error = ERROR_SUCCESS;
      return text;
    }
    needed = written;
  }
  *error = GetLastError();
  if (*error == ERROR_SUCCESS)
    *error = ERROR_INVALID_FUNCTION;
  return {};
}

}  // namespace

QuorCurrentWorkingDirectory::QuorCurrentWorkingDirectory() {
  recorded_ = ReadWorkingDirectory(&record_error_);
}

QuorCurrentWorkingDirectory::~QuorCurrentWorkingDirectory() {
  if (!changed_)
    return;
  const DWORD saved_error = GetLastError();
  // Nothing can be done here if the recorded folder has gone meanwhile.
  SetCurrentDirectoryW(recorded_.c_str());
  SetLastError(saved_error);
}

QuorResult QuorCurrentWorkingDirectory::ChangeWorkingDirectory(const QuorString& directory) {
  if (record_error_ != ERROR_SUCCESS)
    return QuorResult::Failure(record_error_);
  if (directory.IsEmpty())
    return QuorResult::Failure(ERROR_PATH_NOT_FOUND);
  if (!SetCurrentDirectoryW(directory.Text()))
    return QuorResult::Failure(GetLastError());
  changed_ = true;
  return QuorResult::Success();
}
