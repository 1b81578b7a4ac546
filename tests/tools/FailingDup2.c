/* A test's stand-in for dup2, loaded into orv7z with LD_PRELOAD: the second move onto standard
   output (the one that gives it back after a library call) fails with EBADF, as a descriptor
   closed meanwhile would make it. Every other call is the C library's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

int dup2(int old_fd, int new_fd) {
  static int moves_onto_standard_output = 0;
  if (new_fd == STDOUT_FILENO && ++moves_onto_standard_output == 2) {
    errno = EBADF;
    return -1;
  }
  int (*real)(int, int) = (int (*)(int, int))dlsym(RTLD_NEXT, "dup2");
  return real(old_fd, new_fd);
}
