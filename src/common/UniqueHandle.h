// UniqueHandle: the owner of one system handle, whose kind (its type, its invalid value and how
// it is closed) is given by a traits type; and the kinds that the library holds.
#ifndef SRC_COMMON_UNIQUEHANDLE_H_
#define SRC_COMMON_UNIQUEHANDLE_H_

#include <utility>

#include "interfaces/SystemApi.h"

// Traits: a type with `using Handle`, `static Handle Invalid()` and `static bool Close(Handle)`
// (true when the system closed the handle; on false it has left the reason in the thread's last
// error, and the handle is ended all the same).
//
// Closing on destruction and on move-assignment keeps the thread's last error as it was, since a
// caller may be about to read the code of the call that failed before the cleanup.
//
// Ownership: holds the handle alone; movable, not copyable. Thread safety: none.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  // Takes ownership of `handle` (which may be the invalid value).
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  // Closes what this held (ignoring the result), then takes `other`'s handle.
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      CloseKeepingLastError();
      handle_ = other.Release();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  // Closes the handle, ignoring the result.
  ~UniqueHandle() { CloseKeepingLastError(); }

  bool IsValid() const { return handle_ != Traits::Invalid(); }
  Handle Get() const { return handle_; }

  // True at once when no handle is held. Otherwise closes it, and the handle becomes the invalid
  // value whatever the result: the system has ended a handle whose close reported a failure
  // (Linux frees the descriptor whatever close() returns), so closing it again could close
  // another's. False, with the reason in the thread's last error, when the close failed.
  bool Close() {
    if (!IsValid())
      return true;
    return Traits::Close(std::exchange(handle_, Traits::Invalid()));
  }

  // Gives up the handle without closing it.
  [[nodiscard]] Handle Release() { return std::exchange(handle_, Traits::Invalid()); }

 private:
  void CloseKeepingLastError() {
    if (!IsValid())
      return;
    const DWORD last_error = GetLastError();
    Close();
    SetLastError(last_error);
  }

  Handle handle_ = Traits::Invalid();
};

// A file from CreateFileW, closed with CloseHandle; invalid is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
};
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;

// A directory or stream search (FindFirstFileW, FindFirstStreamW), closed with FindClose;
// invalid is INVALID_HANDLE_VALUE.
struct SearchHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle handle) { return FindClose(handle) != FALSE; }
};
using SearchHandle = UniqueHandle<SearchHandleTraits>;

// A loaded library, unloaded with FreeLibrary; invalid is null.
struct ModuleHandleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static bool Close(Handle handle) { return FreeLibrary(handle) != FALSE; }
};
using ModuleHandle = UniqueHandle<ModuleHandleTraits>;

#endif  // SRC_COMMON_UNIQUEHANDLE_H_
