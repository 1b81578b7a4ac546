/* A test's stand-in for open, loaded into orv7z with LD_PRELOAD: O_TMPFILE is refused with
   EOPNOTSUPP, as a file system without such files refuses it. Every other call is the C
   library's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

static int IsTmpfile(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE;
}

/* Whether the call passes a mode: O_TMPFILE shares its bits with O_DIRECTORY. */
static int HasMode(int flags) {
  return (flags & O_CREAT) != 0 || IsTmpfile(flags);
}

static int Forward(const char* name, const char* path, int flags, mode_t mode) {
  if (IsTmpfile(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, name);
  return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = HasMode(flags) ? va_arg(arguments, mode_t) : 0;
  va_end(arguments);
  return Forward("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = HasMode(flags) ? va_arg(arguments, mode_t) : 0;
  va_end(arguments);
  return Forward("open64", path, flags, mode);
}
