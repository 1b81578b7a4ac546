// A library preloaded into the fault tests: it makes the system misbehave for files whose names
// ask for it, as no real file system does on demand.
// - close() of a descriptor whose file name ends in ".eio-on-close" closes it and reports EIO,
//   as NFS may (Linux has freed the descriptor all the same).
// - lstat() or open() of a name ending in "swap-on-lookup" renames "<name>.link" over the name
//   right after the lookup, once: a link swapped in between a lookup and what follows.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool NameEndsWith(int fd, const char* suffix) {
  char link[64];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof(target));
  return length > 0 && EndsWith(std::string(target, static_cast<size_t>(length)), suffix);
}

void SwapIfAsked(const char* path) {
  if (path == nullptr || !EndsWith(path, "swap-on-lookup"))
    return;
  const int saved = errno;
  rename((std::string(path) + ".link").c_str(), path);
  errno = saved;
}

}  // namespace

// What the tests look up to know that the shim is loaded.
extern "C" __attribute__((visibility("default"))) int orv_fault_shim_loaded;
int orv_fault_shim_loaded = 1;

extern "C" __attribute__((visibility("default"))) int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  const bool report_eio = NameEndsWith(fd, ".eio-on-close");
  const int result = next(fd);
  if (report_eio && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}

extern "C" __attribute__((visibility("default"))) int lstat(const char* path, struct stat* status) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  const int result = next(path, status);
  SwapIfAsked(path);
  return result;
}

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const int result = next(path, flags, mode);
  SwapIfAsked(path);
  return result;
}

extern "C" __attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const int result = next(path, flags, mode);
  SwapIfAsked(path);
  return result;
}
