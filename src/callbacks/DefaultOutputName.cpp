// DefaultOutputName: the slot and its scoped setter.
#include "callbacks/DefaultOutputName.h"

namespace {
// A plain pointer: nothing to destroy when a host unloads the library.
const WCHAR* default_output_name = nullptr;
}  // namespace

const WCHAR* DefaultOutputName() {
  return default_output_name;
}

ScopedDefaultOutputName::ScopedDefaultOutputName(const WCHAR* name) {
  default_output_name = name;
}

ScopedDefaultOutputName::~ScopedDefaultOutputName() {
  default_output_name = nullptr;
}
