// An archive opened through 7z.dll's own interfaces, as any host of the archive library opens
// one: the module loaded by its name, a handler of the format's class made by CreateObject, and
// IInArchive::Open on the tool's own stream. The tool links none of the library's internals for
// this: only the published interfaces and, on Linux, the platform layer that stands for Win32.
#ifndef TOOLS_ORV7Z_OPENEDARCHIVE_H_
#define TOOLS_ORV7Z_OPENEDARCHIVE_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "orv7z/Formats.h"

namespace orv7z {

// What the handler reports of one item; each property is absent when the handler gave none.
struct ArchiveItem {
  std::optional<std::string> path;  // UTF-8
  bool folder = false;
  std::optional<uint64_t> size;
  std::optional<FILETIME> modified;
  std::optional<uint32_t> attributes;
};

// Thread safety: none; one command uses it on one thread. The handler is released before the
// module is unloaded.
class OpenedArchive {
 public:
  OpenedArchive() = default;
  ~OpenedArchive();
  OpenedArchive(const OpenedArchive&) = delete;
  OpenedArchive& operator=(const OpenedArchive&) = delete;

  // Loads 7z.dll, makes the handler of `format` and opens `file` (at its start) with it. On
  // failure returns false with `reason` saying which step failed.
  bool Open(std::FILE* file, Format format, std::string* reason);

  IInArchive* Handler() const { return handler_.Get(); }
  UInt32 ItemCount() const;
  ArchiveItem Item(UInt32 index) const;

 private:
  HMODULE module_ = nullptr;
  ComPtr<IInArchive> handler_;
};

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_OPENEDARCHIVE_H_
