// What the system reports about loaded modules, for the binding's load and unload checks.
#ifndef TESTS_BINDING_LOADEDMODULES_H_
#define TESTS_BINDING_LOADEDMODULES_H_

#include <string>

namespace bindingtest {

// The file that a loaded module came from, found through one of its functions; empty when the
// system cannot tell.
std::string ModuleFileOf(void* symbol);

// Whether the module at `path` is loaded in the process (without loading it).
bool IsLoaded(const std::string& path);

}  // namespace bindingtest

#endif  // TESTS_BINDING_LOADEDMODULES_H_
