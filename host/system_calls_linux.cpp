#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

#include "host/system_calls.h"

// The Linux forms: each a call of the kernel's own.

struct SignalDescriptor::Feeder {};

SignalDescriptor::SignalDescriptor() = default;

bool SignalDescriptor::open(const sigset_t& signals) {
  descriptor_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  return descriptor_ >= 0;
}

SignalDescriptor::~SignalDescriptor() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

int SignalDescriptor::take() {
  signalfd_siginfo info{};
  if (read(descriptor_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
    return 0;
  }
  return static_cast<int>(info.ssi_signo);
}

bool SignalDescriptor::waiting() {
  pollfd watched{descriptor_, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
}

bool WakeDescriptor::open() {
  descriptor_ = eventfd(0, EFD_CLOEXEC);
  writeEnd_ = descriptor_;
  return descriptor_ >= 0;
}

WakeDescriptor::~WakeDescriptor() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

bool WakeDescriptor::wake() {
  const std::uint64_t one = 1;
  return write(writeEnd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
}

int pollFor(pollfd* watched, nfds_t count, const timespec* timeout) {
  return ppoll(watched, count, timeout, nullptr);
}

int openPrivateFile(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

timespec uptimeClockNow() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now;
}

void signalWhenParentEnds(pid_t parent, int number) {
  prctl(PR_SET_PDEATHSIG, number);
  // A parent that ended before the request sends nothing. Sent to the process, not to this
  // thread alone, so that whichever thread reads the signals takes it.
  if (getppid() != parent) {
    kill(getpid(), number);
  }
}
