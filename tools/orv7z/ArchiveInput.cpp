// The archive argument: checked for reading, or spooled to a scratch file when it is standard
// input or another stream without a size (a pipe, a terminal, a process substitution).
#include "orv7z/ArchiveInput.h"

#include <cerrno>

#include "orv7z/Commands.h"
#include "orv7z/FileBytes.h"
#include "orv7z/System.h"

namespace orv7z {

int ArchiveInput::Open(const std::string& argument, ProgressMeter* meter) {
  name_ = DisplayName(argument, /*output=*/false);
  from_standard_input_ = argument == "-";
  std::FILE* source = stdin;
  if (!from_standard_input_) {
    path_ = argument;
    file_.reset(OpenFile(path_, "rb"));
    if (!file_) {
      // Windows refuses to open a folder as a file (EACCES): name the reason as Linux does.
      return FileError(name_, IsFolder(path_) ? EISDIR : errno);
    }
    FileStatus status;
    if (!StatusOfOpenFile(file_.get(), &status))
      return FileError(name_, errno);
    if (status.folder)
      return FileError(name_, EISDIR);
    if (status.regular) {
      size_ = status.size;
      return 0;
    }
    source = file_.get();
  }
  return Spool(source, meter);
}

int ArchiveInput::Spool(std::FILE* source, ProgressMeter* meter) {
  if (const int error = spool_.Create("input"); error != 0)
    return FileError(name_, error);
  const std::string& spooled = spool_.Path();
  {
    std::unique_ptr<std::FILE, FileCloser> copy(OpenFile(spooled, "wb"), std::fclose);
    if (!copy)
      return FileError(spool_.Where(), errno);
    bool writing = false;
    const auto copied = [meter](uint64_t bytes) {
      if (meter != nullptr)
        meter->Update(bytes);
    };
    if (const int error = CopyToEnd(source, copy.get(), &writing, copied); error != 0)
      return FileError(writing ? spool_.Where() : name_, error);
    if (std::fclose(copy.release()) != 0)
      return FileError(spool_.Where(), errno);
  }
  path_ = spooled;
  file_.reset(OpenFile(path_, "rb"));
  FileStatus status;
  if (!file_ || !StatusOfOpenFile(file_.get(), &status))
    return FileError(spool_.Where(), errno);
  size_ = status.size;
  return 0;
}

}  // namespace orv7z
