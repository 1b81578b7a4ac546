// QuorCurrentWorkingDirectory: a scoped change of the process's working directory.
#include "quorbase/QuorCurrentWorkingDirectory.h"

#include "WorkingDirectoryReturn.h"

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
  DWORD record_error = ERROR_SUCCESS;
  recorded_ = ReadWorkingDirectory(&record_error);
  way_back_ = std::make_unique<WorkingDirectoryReturn>(recorded_, record_error);
}

QuorCurrentWorkingDirectory::~QuorCurrentWorkingDirectory() {
  if (!changed_)
    return;
  const DWORD saved_error = GetLastError();
  // Nothing more can be done here if the way back fails.
  way_back_->Return();
  SetLastError(saved_error);
}

QuorResult QuorCurrentWorkingDirectory::ChangeWorkingDirectory(const QuorString& directory) {
  if (way_back_->Error() != ERROR_SUCCESS)
    return QuorResult::Failure(way_back_->Error());
  if (directory.IsEmpty())
    return QuorResult::Failure(ERROR_PATH_NOT_FOUND);
  if (!SetCurrentDirectoryW(directory.Text()))
    return QuorResult::Failure(GetLastError());
  changed_ = true;
  return QuorResult::Success();
}
