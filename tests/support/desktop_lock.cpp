#include "tests/support/desktop_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

namespace {
std::mutex holders;
int held = 0;  // how many DesktopLocks of this process live
int lockFile = -1;
}  // namespace

DesktopLock::DesktopLock() {
  const std::lock_guard<std::mutex> guard(holders);
  if (held++ > 0) {
    return;
  }
  lockFile = open("/tmp/blockclock-tests-desktop.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFile >= 0) {
    while (flock(lockFile, LOCK_EX) != 0) {
      // interrupted by a signal: wait on
    }
  }
}

DesktopLock::~DesktopLock() {
  const std::lock_guard<std::mutex> guard(holders);
  if (--held == 0 && lockFile >= 0) {
    close(lockFile);  // and the lock with it
    lockFile = -1;
  }
}
