#include "window/signal_watch.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "host/signals.h"
#include "host/system_calls.h"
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
  if (!signals_.open(signals) || !stop_.open()) {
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
    if (stop_.wake()) {
      thread_.join();
    } else {
      thread_.detach();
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
  pollfd watched[2] = {{signals_.descriptor(), POLLIN, 0}, {stop_.descriptor(), POLLIN, 0}};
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
    const int number = (watched[0].revents & POLLIN) != 0 ? signals_.take() : 0;
    if (number == 0) {
      continue;
    }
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
