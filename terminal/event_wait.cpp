#include "terminal/event_wait.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

EventWait::~EventWait() {
  if (set_ >= 0) {
    close(set_);
  }
}

bool EventWait::start(int input, int signals) {
  set_ = epoll_create1(EPOLL_CLOEXEC);
  if (set_ < 0) {
    return false;
  }
  input_ = input;
  signals_ = signals;
  epoll_event keyboard{};
  keyboard.events = EPOLLIN;
  keyboard.data.fd = input;
  epoll_event signal{};
  signal.events = EPOLLIN;
  signal.data.fd = signals;
  inputWatched_ = true;
  return epoll_ctl(set_, EPOLL_CTL_ADD, input, &keyboard) == 0 &&
         epoll_ctl(set_, EPOLL_CTL_ADD, signals, &signal) == 0;
}

void EventWait::watchInput(bool wanted) {
  if (wanted == inputWatched_) {
    return;
  }
  epoll_event keyboard{};
  // The kernel reports a hangup even without EPOLLIN.
  keyboard.events = wanted ? static_cast<std::uint32_t>(EPOLLIN) : 0U;
  keyboard.data.fd = input_;
  if (epoll_ctl(set_, EPOLL_CTL_MOD, input_, &keyboard) == 0) {
    inputWatched_ = wanted;
  }
}

bool EventWait::wait(const timespec* timeout, WaitEnded& ended) {
  ended = {};
  epoll_event events[2];
  int ready = -1;
  if (nanosecondTimeouts_) {
    ready = epoll_pwait2(set_, events, 2, timeout, nullptr);
    if (ready < 0 && (errno == ENOSYS || errno == EPERM)) {
      nanosecondTimeouts_ = false;
    }
  }
  if (!nanosecondTimeouts_) {
    int milliseconds = -1;
    if (timeout != nullptr) {
      const long long rounded =
          static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_nsec + 999'999) / 1'000'000;
      milliseconds = rounded > INT_MAX ? INT_MAX : static_cast<int>(rounded);
    }
    ready = epoll_wait(set_, events, 2, milliseconds);
  }
  if (ready < 0) {
    return false;
  }
  for (int index = 0; index < ready; ++index) {
    const epoll_event& event = events[index];
    if (event.data.fd == signals_) {
      ended.signal = ended.signal || (event.events & EPOLLIN) != 0;
    } else if (event.data.fd == input_) {
      ended.input = (event.events & EPOLLIN) != 0;
      ended.hangup = (event.events & (EPOLLHUP | EPOLLERR)) != 0;
    }
  }
  return true;
}
