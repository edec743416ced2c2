// Preloaded into the clock under test in place of the call its signals' descriptor is made with:
// a system short of kernel memory, where the descriptor the clock reads its signals from cannot
// be made. That is the C library's signalfd, or, where the build reads the signals through a pipe
// (the POSIX forms), pipe; the sanitizers' own use of pipe stays untouched otherwise.

#include <signal.h>

#include <cerrno>

#if BLOCKCLOCK_SIGNALS_THROUGH_A_PIPE
extern "C" int pipe(int*) {
  errno = ENOMEM;
  return -1;
}
#else
extern "C" int signalfd(int, const sigset_t*, int) {
  errno = ENOMEM;
  return -1;
}
#endif
