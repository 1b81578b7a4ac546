// The system's optional functions for enumerating a file's alternate data streams.
#ifndef SRC_FS_STREAMFUNCTIONS_H_
#define SRC_FS_STREAMFUNCTIONS_H_

#include "interfaces/SystemApi.h"

// The types of FindFirstStreamW and FindNextStreamW, which <windows.h> declares as functions only.
typedef HANDLE(WINAPI* FindFirstStreamWFunc)(LPCWSTR file_name, STREAM_INFO_LEVELS level,
                                             LPVOID find_stream_data, DWORD flags);
typedef BOOL(WINAPI* FindNextStreamWFunc)(HANDLE find_stream, LPVOID find_stream_data);

// The signatures of the system's FindFirstStreamW and FindNextStreamW.
using FindFirstStreamFunction = HANDLE(WINAPI*)(LPCWSTR file_name, STREAM_INFO_LEVELS level,
                                                LPVOID find_stream_data, DWORD flags);
using FindNextStreamFunction = BOOL(WINAPI*)(HANDLE find_stream, LPVOID find_stream_data);

// FindFirstStreamW and FindNextStreamW as the system provides them; either may be null when the
// system lacks it.
struct StreamFunctions {
  FindFirstStreamFunction find_first = nullptr;
  FindNextStreamFunction find_next = nullptr;
};

// The process-wide pair, looked up once in "kernel32.dll" while the library is loaded, before
// any of its exported functions can run, and only read afterwards. Thread safety: any thread.
StreamFunctions LoadedStreamFunctions();

// For tests only: makes the lookup use `functions` (fakes of the system's) until the object is
// destroyed, which restores the pair that was there. Not thread-safe: no lookup may run on
// another thread meanwhile.
class ScopedStreamFunctionsForTesting {
 public:
  explicit ScopedStreamFunctionsForTesting(StreamFunctions functions);
  ~ScopedStreamFunctionsForTesting();
  ScopedStreamFunctionsForTesting(const ScopedStreamFunctionsForTesting&) = delete;
  ScopedStreamFunctionsForTesting& operator=(const ScopedStreamFunctionsForTesting&) = delete;

 private:
  StreamFunctions saved_;
};

#endif  // SRC_FS_STREAMFUNCTIONS_H_
