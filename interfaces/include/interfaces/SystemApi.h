// The one header that chooses the system's API: <windows.h> on Windows, the platform layer's
// Win32 subset elsewhere. Everything else includes this and calls Windows names only.
#ifndef INTERFACES_SYSTEMAPI_H_
#define INTERFACES_SYSTEMAPI_H_

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>, whose types they use.
#include <io.h>
#include <oleauto.h>
#include <propidl.h>
#else
#include <orvplatform/Win32Api.h>
#endif

#endif  // INTERFACES_SYSTEMAPI_H_
