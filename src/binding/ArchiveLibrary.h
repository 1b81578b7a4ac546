// ArchiveLibrary: the loaded archive library (7z.dll) of one run, and its CreateObject entry.
#ifndef SRC_BINDING_ARCHIVELIBRARY_H_
#define SRC_BINDING_ARCHIVELIBRARY_H_

#include "common/UniqueHandle.h"
#include "interfaces/ArchiveInterfaces.h"

// The file name under which every run loads the archive library; the system's library search
// order decides which file that is.
inline constexpr WCHAR kArchiveLibraryName[] = OLESTR("7z.dll");

// Holds the module handle of a loaded archive library, null when none is loaded. Each run makes
// its own, empty; destroying it unloads the library.
//
// Ownership: owns the handle (one load); a failed unload at destruction keeps the caller's last
// error. Not copyable.
// Thread safety: none; used on one thread.
class ArchiveLibrary {
 public:
  ArchiveLibrary() = default;
  ArchiveLibrary(const ArchiveLibrary&) = delete;
  ArchiveLibrary& operator=(const ArchiveLibrary&) = delete;

  // Unloads a held library first (failing, with the handle kept, when that fails), then loads
  // `file_name` from the system's safe library search (LoadModuleByName). True when a library is
  // now loaded; the reason for a failure is in the thread's last error.
  bool Load(const WCHAR* file_name);

  // Unloads the held library. True when none was held or FreeLibrary succeeded; on failure the
  // handle stays.
  bool Unload();

  // The library's CreateObject entry, or null when it has none (or nothing is loaded).
  CreateObjectFunc GetCreateObject() const;

  HMODULE Handle() const { return module_.Get(); }

 private:
  ModuleHandle module_;
};

#endif  // SRC_BINDING_ARCHIVELIBRARY_H_
