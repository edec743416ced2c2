#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/system_calls.h"

// The signals a window takes, read on a thread of their own from before SDL's video starts to the
// end of the process. A stop stops the process there. An ending signal goes to the window's wait
// as an SDL event, so that the program ends on its own thread after giving the window back, as it
// ends by any signal. Should the process still be there a second later (its thread waits on an X
// server that stopped answering, or in a start of SDL's video that never returns), the watch
// ends it itself, with the same status: a window leaves no terminal to give back.
class SignalWatch {
 public:
  SignalWatch() = default;
  // Ends the watch; an ending that began still ends the process in its time.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // False when the signals cannot be watched.
  bool start();
  // From now on each ending signal comes to the wait as an SDL event of this type, the signal in
  // its code; one that came before comes now. SDL must be loaded and its events started.
  void handTo(std::uint32_t eventType);
  // Before SDL's events end: no more are sent.
  void stopHanding();

 private:
  void watch();
  void takeEnding(int number);
  void send(int number);  // with `handing_` held

  SignalDescriptor signals_;
  WakeDescriptor stop_;  // ends the watch
  std::thread thread_;
  std::atomic<int> ending_{0};  // the first ending signal, which the status tells
  std::mutex handing_;
  std::uint32_t eventType_ = 0;  // 0 while no event may be sent
};
