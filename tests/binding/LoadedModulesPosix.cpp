// Loaded modules as the dynamic loader reports them.
#include <dlfcn.h>

#include "LoadedModules.h"

namespace bindingtest {

std::string ModuleFileOf(void* symbol) {
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr)
    return "";
  return info.dli_fname;
}

bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr)
    return false;
  dlclose(handle);
  return true;
}

}  // namespace bindingtest
