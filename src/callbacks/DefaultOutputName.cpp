// DefaultOutputName: the slot and its scoped setter.
#include "callbacks/DefaultOutputName.h"

namespace {
// Plain pointers: nothing to destroy when a host unloads the library.
const WCHAR* default_output_name = nullptr;
const WCHAR* default_output_name_as_given = nullptr;
}  // namespace

const WCHAR* DefaultOutputName() {
  return default_output_name;
}

const WCHAR* DefaultOutputNameAsGiven() {
  return default_output_name_as_given;
}

ScopedDefaultOutputName::ScopedDefaultOutputName(const WCHAR* name, const WCHAR* as_given) {
  default_output_name = name;
  default_output_name_as_given = as_given;
}

ScopedDefaultOutputName::~ScopedDefaultOutputName() {
  default_output_name = nullptr;
  default_output_name_as_given = nullptr;
}
