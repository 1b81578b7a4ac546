// LoadModuleByName: how a run finds the archive library from its bare file name.
#ifndef SRC_BINDING_MODULESEARCH_H_
#define SRC_BINDING_MODULESEARCH_H_

#include "interfaces/SystemApi.h"

// Loads the library `file_name` (a bare file name such as "7z.dll") from the folders that the
// system searches for it, never from the current working directory or from PATH, so that a file
// planted there is not loaded. Returns the module handle with one load for the caller, or null
// with the reason in the thread's last error.
//
// Windows: the safe search order (the application's folder, System32 and folders added with
// AddDllDirectory), then the folder of this library itself. Linux: the folder of the platform
// library, which the library sits beside.
// Thread safety: any thread.
HMODULE LoadModuleByName(const WCHAR* file_name);

#endif  // SRC_BINDING_MODULESEARCH_H_
