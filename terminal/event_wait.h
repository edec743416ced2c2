#pragma once

#include <ctime>

// What a wait of the terminal's clock ended on.
struct WaitEnded {
  bool input = false;   // bytes from the keyboard wait to be read
  bool signal = false;  // a signal waits on the signal descriptor
  bool hangup = false;  // the terminal is gone
};

// The one sleep of the clock in a terminal: on the keyboard, the signal descriptor and a timeout
// at once. The two descriptors are watched through an epoll set made once, which is the
// cheapest wait the kernel has: poll would hook into and out of the terminal's wait queues at
// every call, which is a third of what a second of the clock costs.
class EventWait {
 public:
  EventWait() = default;
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;
  ~EventWait();

  // False, with errno set, when the set cannot be made.
  bool start(int input, int signals);
  // Whether keys are wanted: not while the key buffer is full, so that they wait in the
  // terminal. A hangup ends the wait either way.
  void watchInput(bool wanted);
  // Blocks until the keyboard, a signal or a hangup, or until `timeout` has passed (nullptr:
  // no timeout). False, with errno set, when the wait failed (EINTR included).
  bool wait(const timespec* timeout, WaitEnded& ended);

 private:
  int set_ = -1;
  int input_ = -1;
  int signals_ = -1;
  bool inputWatched_ = true;
  // Cleared when the kernel refuses the wait with a timeout in nanoseconds (older than 5.11,
  // or a sandbox that does not know the call): then the timeout is rounded up to milliseconds.
  bool nanosecondTimeouts_ = true;
};
