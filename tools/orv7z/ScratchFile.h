// A file that the tool makes for one run (standard input spooled, data bound for standard
// output): without a name where the system has such files, else in a private temporary folder.
#ifndef TOOLS_ORV7Z_SCRATCHFILE_H_
#define TOOLS_ORV7Z_SCRATCHFILE_H_

#include <string>

#include "orv7z/System.h"
#include "orv7z/TempFolder.h"

namespace orv7z {

// Without a name (AnonymousFile) nothing of it can outlive the process, however it ends; in the
// folder (Windows, or no /proc) a signal that can be handled removes it, SIGKILL does not.
// Thread safety: none; owned by one command.
class ScratchFile {
 public:
  // Makes the file in the system's temporary folder; `name` is its name in the folder case.
  // Returns 0 or the system's error number.
  int Create(const std::string& name);
  // The path by which the library and the tool open it (UTF-8) while this lives.
  const std::string& Path() const { return path_; }
  // Where it is, for messages: the named file, or the folder that holds the nameless one.
  const std::string& Where() const { return where_; }
  // Removes the folder with the named file. A nameless file goes with this object. Returns 0 or
  // the error number of what stayed.
  int Remove() { return folder_.Remove(); }

 private:
  AnonymousFile anonymous_;
  TempFolder folder_;
  std::string path_;
  std::string where_;
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_SCRATCHFILE_H_
