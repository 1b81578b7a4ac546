// Loaded modules as Windows reports them.
#include <windows.h>

#include <filesystem>

#include "LoadedModules.h"

namespace bindingtest {

std::string ModuleFileOf(void* symbol) {
  HMODULE module = nullptr;
  // The flags make the second argument an address inside the module rather than a name, and leave
  // the module's reference count as it was, so no handle has to be freed.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(symbol), &module)) {
    return "";
  }
  WCHAR name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
  // A name too long for the buffer is cut off and MAX_PATH comes back, so that length counts as
  // unknown.
  if (length == 0 || length == MAX_PATH)
    return "";
  return std::filesystem::path(std::wstring(name, length)).string();
}

bool IsLoaded(const std::string& path) {
  return GetModuleHandleW(std::filesystem::path(path).c_str()) != nullptr;
}

}  // namespace bindingtest
