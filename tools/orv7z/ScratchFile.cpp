// A run's scratch file: a nameless one first, the temporary folder's otherwise.
#include "orv7z/ScratchFile.h"

#include <filesystem>
#include <system_error>

namespace orv7z {
namespace {

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  // In C++20 u8string holds char8_t, which std::string does not accept directly, so the bytes are
  // copied one by one, unchanged.
  return std::string(text.begin(), text.end());
}

}  // namespace

int ScratchFile::Create(const std::string& name) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error)
    return error.value();
  // On Windows this always fails, which leads to the folder below; its errno is dropped, and only
  // the folder's error is returned.
  if (anonymous_.Create(Utf8Path(base))) {
    path_ = anonymous_.Path();
    where_ = Utf8Path(base);
    return 0;
  }
  if (const int folder_error = folder_.Create(); folder_error != 0)
    return folder_error;
  path_ = Utf8Path(folder_.Path() / std::filesystem::u8path(name));
  where_ = path_;
  return 0;
}

}  // namespace orv7z
