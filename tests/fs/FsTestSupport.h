// Helpers for the file system tests: wide paths of real files, and a working directory switched
// for one test.
#ifndef TESTS_FS_FSTESTSUPPORT_H_
#define TESTS_FS_FSTESTSUPPORT_H_

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace fstest {

// The UTF-16 form of a POSIX path.
inline std::basic_string<WCHAR> Wide(const std::filesystem::path& path) {
  return testsupport::Utf16(path.string());
}

inline bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

inline bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

inline unsigned Mode(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::exists(status))
    return 0;
  return static_cast<unsigned>(status.permissions()) & 07777;
}

// Sets the permission bits (on Windows, only whether the file is read-only); throws on failure.
inline void SetMode(const std::filesystem::path& path, unsigned mode) {
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode),
                               std::filesystem::perm_options::replace);
}

// Makes `folder` the working directory until destruction, which restores the previous one.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(saved_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace fstest

#endif  // TESTS_FS_FSTESTSUPPORT_H_
