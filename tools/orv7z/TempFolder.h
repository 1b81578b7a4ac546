// A folder of the tool's own, in the system's temporary folder or beside an output, removed with
// what it holds when it goes and when a signal ends the process.
#ifndef TOOLS_ORV7Z_TEMPFOLDER_H_
#define TOOLS_ORV7Z_TEMPFOLDER_H_

#include <filesystem>
#include <memory>

#include "orv7z/System.h"

namespace orv7z {

// Thread safety: none; owned by one command.
class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes a new folder in the system's temporary folder, open to its owner only. Returns 0 or
  // the system's error number.
  int Create();
  // Makes a new folder ".orv7z-" and a number in `base`, open to its owner only, so that what is
  // made in it can be moved into `base` in one step. Returns 0 or the system's error number.
  int CreateIn(const std::filesystem::path& base);
  const std::filesystem::path& Path() const { return path_; }

  // Removes the folder and what it holds now. Returns 0 or the error number of what stayed.
  int Remove();

 private:
  int CreateNamed(const std::filesystem::path& base, const std::string& prefix);

  std::filesystem::path path_;
  std::unique_ptr<RemoveOnSignal> on_signal_;
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_TEMPFOLDER_H_
