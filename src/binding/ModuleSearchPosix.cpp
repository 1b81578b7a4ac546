// LoadModuleByName over the platform layer, whose LoadLibraryW looks a bare name up beside the
// library and nowhere else.
#include "binding/ModuleSearch.h"

HMODULE LoadModuleByName(const WCHAR* file_name) {
  return LoadLibraryW(file_name);
}
