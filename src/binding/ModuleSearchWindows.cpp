// LoadModuleByName on Windows: the system's safe search order, then this library's own folder.
#include <string>

#include "binding/ModuleSearch.h"

namespace {

// The folder of the module that contains this code, with its trailing separator; empty when the
// system cannot tell.
std::wstring OwnFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&OwnFolder), &self)) {
    return {};
  }
  // Long paths: grow the buffer until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace

HMODULE LoadModuleByName(const WCHAR* file_name) {
  // The application's folder, System32 and the folders added with AddDllDirectory; neither the
  // current working directory nor PATH.
  HMODULE module = LoadLibraryExW(file_name, /*hFile=*/nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module != nullptr)
    return module;
  const DWORD not_found = GetLastError();
  // A host elsewhere: the archive library installed beside this library, as on Linux. Its own
  // dependencies are looked up in its folder first.
  const std::wstring folder = OwnFolder();
  if (!folder.empty()) {
    const std::wstring beside = folder + file_name;
    module = LoadLibraryExW(beside.c_str(), /*hFile=*/nullptr,
                            LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module != nullptr)
      return module;
  }
  // The reason of the search that a host configures, not that of the fallback.
  SetLastError(not_found);
  return nullptr;
}
