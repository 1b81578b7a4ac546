// A folder of the tool's own in the system's temporary folder, removed with what it holds.
#ifndef TOOLS_ORV7Z_TEMPFOLDER_H_
#define TOOLS_ORV7Z_TEMPFOLDER_H_

#include <filesystem>

namespace orv7z {

// Thread safety: none; owned by one command.
class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes a new folder, open to its owner only. Returns 0 or the system's error number.
  int Create();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_TEMPFOLDER_H_
