// The system's optional functions for enumerating a file's alternate data streams.
#include "fs/StreamFunctions.h"

#include <type_traits>

namespace {

// Constant-initialised to null before any code runs; filled by the loader below.
StreamFunctions g_stream_functions;

template <typename Function>
Function LookUp(HMODULE module, const char* name) {
  if (module == nullptr)
    return nullptr;
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Fills the pair while the library is loaded. Its destructor is trivial, so nothing runs when a
// host unloads the library. This file is always linked with the lookup, which calls
// LoadedStreamFunctions().
struct StreamFunctionsLoader {
  StreamFunctionsLoader() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    g_stream_functions.find_first = LookUp<FindFirstStreamFunction>(kernel, "FindFirstStreamW");
    g_stream_functions.find_next = LookUp<FindNextStreamFunction>(kernel, "FindNextStreamW");
  }
};
static_assert(std::is_trivially_destructible_v<StreamFunctionsLoader>);

const StreamFunctionsLoader g_loader;

}  // namespace

StreamFunctions LoadedStreamFunctions() {
  return g_stream_functions;
}

ScopedStreamFunctionsForTesting::ScopedStreamFunctionsForTesting(StreamFunctions functions)
    : saved_(g_stream_functions) {
  g_stream_functions = functions;
}

ScopedStreamFunctionsForTesting::~ScopedStreamFunctionsForTesting() {
  g_stream_functions = saved_;
}
