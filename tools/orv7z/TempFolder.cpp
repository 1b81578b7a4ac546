// A temporary folder: a new name, made exclusively, registered for removal on a signal.
#include "orv7z/TempFolder.h"

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace orv7z {
namespace {

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TempFolder::~TempFolder() {
  Remove();
}

int TempFolder::Remove() {
  if (path_.empty())
    return 0;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  on_signal_.reset();
  path_.clear();
  // An error number as the messages read it (on Windows the system's code is mapped to one).
  return error ? error.default_error_condition().value() : 0;
}

int TempFolder::Create() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error)
    return error.value();
  return CreateNamed(base, "orv7z-");
}

int TempFolder::CreateIn(const std::filesystem::path& base) {
  return CreateNamed(base.empty() ? std::filesystem::path(".") : base, ".orv7z-");
}

int TempFolder::CreateNamed(const std::filesystem::path& base, const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / (prefix + std::to_string(random()));
    // Made or refused as taken, never reusing something that another user made.
    const int error = MakePrivateFolder(Utf8Path(candidate));
    if (error == 0) {
      path_ = candidate;
      on_signal_ =
          std::make_unique<RemoveOnSignal>(Utf8Path(candidate), RemoveOnSignal::Kind::kFolder);
      return 0;
    }
    if (error != EEXIST)
      return error;
  }
  return EEXIST;
}

}  // namespace orv7z
