#include "host/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && devNull >= 0) {
    dup2(devNull, STDERR_FILENO);
  }
  if (devNull >= 0) {
    close(devNull);
  }
}

QuietStandardError::~QuietStandardError() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}
