// LoadLibraryW, GetProcAddress, FreeLibrary and GetModuleHandleA over the dynamic loader.
#include <dlfcn.h>
#include <strings.h>

#include <string>

#include "PathConversion.h"
#include "orvplatform/Win32Api.h"

namespace {

// The handle of the loaded object named `file_name`, without loading it or keeping a reference
// (a module handle, as Windows gives it, stays valid while the module stays loaded).
HMODULE LoadedModule(const char* file_name) {
  void* handle = dlopen(file_name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle);
  return handle;
}

// This platform library's own handle, which stands for the system's kernel32.dll.
HMODULE OwnModule() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&GetModuleHandleA), &info) == 0 || info.dli_fname == nullptr) {
    return nullptr;
  }
  return LoadedModule(info.dli_fname);
}

}  // namespace

extern "C" HMODULE LoadLibraryW(LPCWSTR file_name) {
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (file_name[0] == 0) {  // dlopen would hand out the program itself.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // dlopen searches LD_LIBRARY_PATH and then the RUNPATH of its caller, this library, for a
  // name without a slash; a name with one is a path.
  std::string name;
  if (!orvplatform::PosixPath(file_name, &name))
    return nullptr;
  // A path stays a path when resolving its dots leaves no slash (".\\x.dll" is "x.dll").
  bool is_path = false;
  for (const WCHAR* unit = file_name; *unit != 0; ++unit)
    is_path = is_path || *unit == u'/' || *unit == u'\\';
  if (is_path && name.find('/') == std::string::npos)
    name.insert(0, "./");
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && name.find('/') == std::string::npos) {
    // Under a sanitizer runtime that intercepts dlopen, the loader sees the runtime as the
    // caller and skips this library's RUNPATH; look beside this library explicitly then.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&LoadLibraryW), &info) != 0 && info.dli_fname != nullptr) {
      const std::string own = info.dli_fname;
      const size_t slash = own.rfind('/');
      if (slash != std::string::npos) {
        handle = dlopen((own.substr(0, slash + 1) + name).c_str(), RTLD_NOW | RTLD_LOCAL);
      }
    }
  }
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return handle;
}

// A null module is the program itself, as on Windows.
extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name) {
  if (module == nullptr)
    module = LoadedModule(nullptr);
  if (module == nullptr || proc_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* symbol = dlsym(module, proc_name);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

extern "C" BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr || dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" HMODULE GetModuleHandleA(LPCSTR module_name) {
  HMODULE module;
  if (module_name == nullptr) {
    module = LoadedModule(nullptr);
  } else if (strcasecmp(module_name, "kernel32.dll") == 0 ||
             strcasecmp(module_name, "kernel32") == 0) {
    module = OwnModule();
  } else {
    module = LoadedModule(module_name);
  }
  if (module == nullptr)
    SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}
