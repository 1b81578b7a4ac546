// DefaultOutputName: the process-wide name of an archive item that reports no path.
#ifndef SRC_CALLBACKS_DEFAULTOUTPUTNAME_H_
#define SRC_CALLBACKS_DEFAULTOUTPUTNAME_H_

#include "interfaces/SystemApi.h"

// The file run sets the slot before extraction; file-mode extraction reads it for an item
// without a path. Null when no run has set it, or after the run that set it has ended.
//
// Thread safety: the slot belongs to the whole process; only the file run that holds the
// process's file-run lock sets it, and only the extraction of that run reads it.
const WCHAR* DefaultOutputName();
// The same name as the host gave it, for messages: the run may open a resolved form of it.
// Null exactly when DefaultOutputName() is.
const WCHAR* DefaultOutputNameAsGiven();

// Points the slot at `name`, and at `as_given` for messages (both zero-terminated; both null or
// neither), for the life of the object and clears it afterwards, since the texts are the run's
// own.
// REQUIRES: both texts stay valid while the object lives.
class ScopedDefaultOutputName {
 public:
  explicit ScopedDefaultOutputName(const WCHAR* name) : ScopedDefaultOutputName(name, name) {}
  ScopedDefaultOutputName(const WCHAR* name, const WCHAR* as_given);
  ~ScopedDefaultOutputName();
  ScopedDefaultOutputName(const ScopedDefaultOutputName&) = delete;
  ScopedDefaultOutputName& operator=(const ScopedDefaultOutputName&) = delete;
};

#endif  // SRC_CALLBACKS_DEFAULTOUTPUTNAME_H_
