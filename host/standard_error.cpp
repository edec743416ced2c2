#include "host/standard_error.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/signals.h"

namespace {
// Read by the sound thread's quiet library calls while the clock's own thread ends the capture.
std::atomic<bool> capturing{false};

// Points standard error at `target` and gives back a copy of what it was, or -1 (and leaves it
// alone) when that cannot be done.
int redirectStandardError(int target) {
  if (target < 0) {
    return -1;
  }
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved >= 0 && dup2(target, STDERR_FILENO) < 0) {
    close(saved);
    return -1;
  }
  return saved;
}

void giveBackStandardError(int saved) {
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
}

int openDevNull() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }
}  // namespace

void copyToStandardError(int file) {
  if (lseek(file, 0, SEEK_SET) != 0) {
    return;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(file, buffer, sizeof buffer);
    if (count <= 0) {
      return;
    }
    for (ssize_t written = 0; written < count;) {
      const ssize_t step =
          write(STDERR_FILENO, buffer + written, static_cast<std::size_t>(count - written));
      if (step <= 0) {
        return;
      }
      written += step;
    }
  }
}

StandardErrorCapture::StandardErrorCapture() {
  kept_ = memfd_create("blockclock-stderr", MFD_CLOEXEC);
  // Where memory files are missing, what is written is dropped, as it always was.
  const int target = kept_ >= 0 ? kept_ : openDevNull();
  saved_ = redirectStandardError(target);
  if (kept_ < 0 && target >= 0) {
    close(target);
  }
  capturing = saved_ >= 0;
  if (capturing && kept_ >= 0) {
    armFaultStandardError(kept_, saved_);
  }
}

StandardErrorCapture::~StandardErrorCapture() {
  disarmFaultStandardError();
  if (saved_ >= 0) {
    giveBackStandardError(saved_);
    capturing = false;
  }
  if (kept_ >= 0) {
    if (!dropped_ && saved_ >= 0) {
      copyToStandardError(kept_);
    }
    close(kept_);
  }
}

bool StandardErrorCapture::active() { return capturing; }

QuietStandardError::QuietStandardError() {
  if (StandardErrorCapture::active()) {
    return;
  }
  const int devNull = openDevNull();
  saved_ = redirectStandardError(devNull);
  if (devNull >= 0) {
    close(devNull);
  }
}

QuietStandardError::~QuietStandardError() { giveBackStandardError(saved_); }
