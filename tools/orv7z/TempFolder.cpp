// A temporary folder: a new name under the system's temporary folder, made exclusively.
#include "orv7z/TempFolder.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace orv7z {

TempFolder::~TempFolder() {
  if (path_.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int TempFolder::Create() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error)
    return error.value();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("orv7z-" + std::to_string(random()));
    // create_directory makes the folder or reports that the name is taken, never reusing
    // something that another user made.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      return 0;
    }
    if (error)
      return error.value();
  }
  return EEXIST;
}

}  // namespace orv7z
