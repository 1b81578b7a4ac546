// An archive opened with one of 7z.dll's handlers the one way the library opens one: its binding
// (ArchiveSession) loads the module and creates the handler of the format's class, and the
// handler opens the library's own file stream with the library's open callback.
#ifndef TOOLS_ORV7Z_OPENEDARCHIVE_H_
#define TOOLS_ORV7Z_OPENEDARCHIVE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "binding/ArchiveSession.h"
#include "interfaces/ArchiveFormats.h"
#include "orv7z/ArchiveInput.h"

namespace orv7z {

// What the handler reports of one item; each property is absent when the handler gave none.
struct ArchiveItem {
  std::optional<std::string> path;  // UTF-8
  bool folder = false;
  std::optional<uint64_t> size;
  std::optional<FILETIME> modified;
  std::optional<uint32_t> attributes;
};

// Thread safety: none; one command uses it on one thread. The handler is closed and released
// before the module is unloaded (ArchiveSession's order).
class OpenedArchive {
 public:
  OpenedArchive() = default;
  ~OpenedArchive();
  OpenedArchive(const OpenedArchive&) = delete;
  OpenedArchive& operator=(const OpenedArchive&) = delete;

  // Loads 7z.dll, makes the handler of `format` and opens the archive file of `input` with it.
  // On failure returns false with `reason` saying which step failed.
  // REQUIRES: called once.
  bool Open(const ArchiveInput& input, const ArchiveFormat& format, std::string* reason);

  // The handler, once opened.
  IInArchive* Handler() const { return session_.Handler(); }
  UInt32 ItemCount() const;
  ArchiveItem Item(UInt32 index) const;

 private:
  ArchiveSession session_;
  bool opened_ = false;
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_OPENEDARCHIVE_H_
