// Preloaded into the clock under test in place of the C library's signalfd, and of pipe, which
// the POSIX build reads its signals through: a system short of kernel memory, where the
// descriptor the clock reads its signals from cannot be made.

#include <signal.h>

#include <cerrno>

extern "C" int signalfd(int, const sigset_t*, int) {
  errno = ENOMEM;
  return -1;
}

extern "C" int pipe(int*) {
  errno = ENOMEM;
  return -1;
}
