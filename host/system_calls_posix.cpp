#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "host/system_calls.h"

// The POSIX forms, for systems without Linux's own calls: pipes, threads and the clocks every
// system has.

namespace {
// A pipe whose two ends are closed on exec and never block. False, with errno, when it cannot be
// made; nothing is left open then.
bool openPipe(int (&ends)[2]) {
  if (pipe(ends) != 0) {
    return false;
  }
  for (const int end : ends) {
    if (fcntl(end, F_SETFD, FD_CLOEXEC) != 0 || fcntl(end, F_SETFL, O_NONBLOCK) != 0) {
      const int why = errno;
      close(ends[0]);
      close(ends[1]);
      errno = why;
      return false;
    }
  }
  return true;
}

// The first signal of a set, which ends the feeder's wait; 0 for an empty set.
int firstSignalOf(const sigset_t& signals) {
  for (int number = 1; number < NSIG; ++number) {
    if (sigismember(&signals, number) == 1) {
      return number;
    }
  }
  return 0;
}
}  // namespace

// Takes each signal of the set as it comes, with sigwait (the signals are blocked in this
// thread as in every other), and writes its number into the pipe. The descriptor's end asks it
// to stop with one of those signals, sent to this thread alone.
struct SignalDescriptor::Feeder {
  int writeEnd = -1;
  int stopSignal = 0;
  sigset_t signals{};
  std::atomic<bool> stopping{false};
  // From the moment sigwait gave a signal until it is in the pipe.
  std::atomic<bool> carrying{false};
  std::thread thread;

  void feed() {
    for (;;) {
      int number = 0;
      if (sigwait(&signals, &number) != 0) {
        continue;
      }
      carrying = true;
      if (stopping) {
        return;
      }
      put(number);
      carrying = false;
    }
  }

  // A full pipe drops the signal: thousands wait unread, and the reader takes them all.
  void put(int number) const {
    [[maybe_unused]] const ssize_t written = write(writeEnd, &number, sizeof number);
  }
};

SignalDescriptor::SignalDescriptor() = default;

bool SignalDescriptor::open(const sigset_t& signals) {
  int ends[2];
  if (!openPipe(ends)) {
    return false;
  }
  feeder_ = std::make_unique<Feeder>();
  feeder_->writeEnd = ends[1];
  feeder_->stopSignal = firstSignalOf(signals);
  feeder_->signals = signals;
  descriptor_ = ends[0];
  if (feeder_->stopSignal == 0) {
    return true;  // nothing to wait for: the pipe stays empty
  }
  try {
    feeder_->thread = std::thread(&Feeder::feed, feeder_.get());
  } catch (const std::system_error&) {
    errno = EAGAIN;
    return false;
  }
  return true;
}

SignalDescriptor::~SignalDescriptor() {
  if (feeder_) {
    if (feeder_->thread.joinable()) {
      feeder_->stopping = true;
      pthread_kill(feeder_->thread.native_handle(), feeder_->stopSignal);
      feeder_->thread.join();
    }
    close(feeder_->writeEnd);
  }
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

int SignalDescriptor::take() {
  int number = 0;
  if (read(descriptor_, &number, sizeof number) != static_cast<ssize_t>(sizeof number)) {
    return 0;
  }
  return number;
}

bool SignalDescriptor::waiting() {
  if (feeder_ && feeder_->stopSignal != 0) {
    // One that the kernel still holds is taken here, into the pipe as the feeder would have put
    // it; one the feeder took is in the pipe once it is done with it.
    const timespec now{};
    for (int number = 0; (number = sigtimedwait(&feeder_->signals, nullptr, &now)) > 0;) {
      feeder_->put(number);
    }
    for (int looks = 0; feeder_->carrying && looks < 1000; ++looks) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  pollfd watched{descriptor_, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
}

bool WakeDescriptor::open() {
  int ends[2];
  if (!openPipe(ends)) {
    return false;
  }
  descriptor_ = ends[0];
  writeEnd_ = ends[1];
  return true;
}

WakeDescriptor::~WakeDescriptor() {
  for (const int end : {descriptor_, writeEnd_}) {
    if (end >= 0) {
      close(end);
    }
  }
}

bool WakeDescriptor::wake() {
  const char one = 1;
  return write(writeEnd_, &one, 1) == 1;
}

int pollFor(pollfd* watched, nfds_t count, const timespec* timeout) {
  int milliseconds = -1;
  if (timeout != nullptr) {
    const long long nanoseconds =
        static_cast<long long>(timeout->tv_sec) * 1'000'000'000 + timeout->tv_nsec;
    const long long rounded = (nanoseconds + 999'999) / 1'000'000;
    milliseconds = rounded > INT_MAX ? INT_MAX : static_cast<int>(rounded);
  }
  return poll(watched, count, milliseconds);
}

int openPrivateFile(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') {
    folder = "/tmp";
  }
  // mkstemp makes the file itself, readable by its owner alone, and never opens one that was
  // there: no other process can have it open, and once unlinked none can open it.
  std::string path = std::string(folder) + "/" + name + "-XXXXXX";
  const int file = mkstemp(path.data());
  if (file < 0) {
    return -1;
  }
  unlink(path.c_str());
  if (fcntl(file, F_SETFD, FD_CLOEXEC) != 0) {
    const int why = errno;
    close(file);
    errno = why;
    return -1;
  }
  return file;
}

timespec uptimeClockNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

void signalWhenParentEnds(pid_t parent, int number) {
  if (getppid() != parent) {
    kill(getpid(), number);
    return;
  }
  const auto watch = [parent, number] {
    while (getppid() == parent) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    kill(getpid(), number);
  };
  // Without a thread to watch, the parent's end goes unnoticed, as it does where the system can
  // tell nobody of it.
  try {
    std::thread(watch).detach();
  } catch (const std::system_error&) {
  }
}
