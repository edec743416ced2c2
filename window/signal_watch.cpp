#include "window/signal_watch.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "host/signals.h"
#include "window/x_failures.h"

namespace {
// How long the program's own thread has to end after an ending signal: far more than giving a
// window back takes when the display answers.
constexpr std::chrono::seconds endingGrace{1};

[[noreturn]] void endAfterGrace(int number) {
  std::this_thread::sleep_for(endingGrace);
  _exit(128 + number);
}
}  // namespace

bool SignalWatch::start() {
  const sigset_t signals = signalsMeaning({SignalMeaning::ends, SignalMeaning::stops});
  signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ < 0 || stopFd_ < 0) {
    return false;
  }
  try {
    thread_ = std::thread(&SignalWatch::watch, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

SignalWatch::~SignalWatch() {
  if (thread_.joinable()) {
    const std::uint64_t stop = 1;
    if (write(stopFd_, &stop, sizeof stop) == static_cast<ssize_t>(sizeof stop)) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  for (const int descriptor : {signalFd_, stopFd_}) {
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
}

void SignalWatch::handTo(std::uint32_t eventType) {
  const std::lock_guard lock(handing_);
  eventType_ = eventType;
  if (const int number = ending_.load(); number != 0) {
    send(number);
  }
}

void SignalWatch::stopHanding() {
  const std::lock_guard lock(handing_);
  eventType_ = 0;
}

void SignalWatch::send(int number) {
  if (eventType_ == 0) {
    return;
  }
  SDL_Event event{};
  event.type = eventType_;
  event.user.code = static_cast<Sint32>(number);
  SDL_PushEvent(&event);
}

void SignalWatch::watch() {
  pollfd watched[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if ((watched[1].revents & POLLIN) != 0) {
      return;
    }
    signalfd_siginfo info{};
    if ((watched[0].revents & POLLIN) == 0 ||
        read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
      continue;
    }
    const int number = static_cast<int>(info.ssi_signo);
    if (meaningOf(number) == SignalMeaning::stops) {
      stopAsSignal(number);
    } else {
      takeEnding(number);
    }
  }
}

void SignalWatch::takeEnding(int number) {
  noteEndingSignal(number);
  int none = 0;
  if (!ending_.compare_exchange_strong(none, number)) {
    return;  // the first one decides
  }
  // The grace is counted on a thread that touches nothing else: sending the event may wait on
  // the display itself (SDL wakes a wait on X11 through the connection).
  bool counting = false;
  try {
    std::thread(endAfterGrace, number).detach();
    counting = true;
  } catch (const std::system_error&) {
  }
  {
    const std::lock_guard lock(handing_);
    send(number);
  }
  if (!counting) {
    endAfterGrace(number);
  }
}
