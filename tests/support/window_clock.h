#pragma once

// The clock under test in its window on a virtual display, at a faked wall-clock time.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct WindowRun {
  std::vector<std::string> arguments = {"--window", "--mute"};
  std::vector<std::pair<std::string, std::string>> environment;
  // A command the clock runs under, its program and arguments following.
  std::vector<std::string> wrapper;
};

// The clock started on a display, at a faked wall-clock time (one that runs on with "@", else
// frozen), in the UTC time zone, with SDL's dummy sound driver unless `run` names another. It is
// killed, if it still runs, with the object.
class WindowClock {
 public:
  WindowClock(const std::string& display, const std::string& fakeTime, const WindowRun& run = {});
  ~WindowClock();
  WindowClock(const WindowClock&) = delete;
  WindowClock& operator=(const WindowClock&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it ended within `timeout` (128 + the signal for a signal), else nothing.
  std::optional<int> waitForEnd(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
};

// Why the window cannot be tested here (Xvfb, ImageMagick's import, xdotool or libfaketime is
// missing), or empty when it can.
std::string whyNoWindowTests();

// The same, and also when there is no window manager (openbox) to carry out fullscreen or no
// xprop to read what it did.
std::string whyNoWindowManagerTests();
