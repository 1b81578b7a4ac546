// DefaultOutputName: the process-wide name of an archive item that reports no path.
#ifndef SRC_CALLBACKS_DEFAULTOUTPUTNAME_H_
#define SRC_CALLBACKS_DEFAULTOUTPUTNAME_H_

#include "interfaces/SystemApi.h"

// The file run sets the slot before extraction; file-mode extraction reads it for an item
// without a path. Null when no run has set it, or after the run that set it has ended.
//
// Thread safety: none. The slot belongs to the whole process, so two file or folder runs must
// not overlap.
const WCHAR* DefaultOutputName();

// Points the slot at `name` (zero-terminated, may be null) for the life of the object and
// clears it afterwards, since the text is the run's own.
// REQUIRES: `name` stays valid while the object lives.
class ScopedDefaultOutputName {
 public:
  explicit ScopedDefaultOutputName(const WCHAR* name);
  ~ScopedDefaultOutputName();
  ScopedDefaultOutputName(const ScopedDefaultOutputName&) = delete;
  ScopedDefaultOutputName& operator=(const ScopedDefaultOutputName&) = delete;
};

#endif  // SRC_CALLBACKS_DEFAULTOUTPUTNAME_H_
