#include "tests/support/window_clock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "tests/support/clock_command.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"

WindowClock::WindowClock(const std::string& display, const std::string& fakeTime,
                         const WindowRun& run) {
  std::vector<std::string> argv = run.wrapper;
  argv.emplace_back(BLOCKCLOCK_BINARY);
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
  pid_ = fork();
  if (pid_ == 0) {
    quietChildOnDisplay(display);
    unsetenv("WAYLAND_DISPLAY");
    // A session bus of the test run's would answer for the desktop's screensaver instead of the
    // virtual display's own.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TZ", "UTC", 1);
    setenv("LD_PRELOAD", fakeTimeLibrary().c_str(), 1);
    setenv("FAKETIME", fakeTime.c_str(), 1);
    setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
    // Files keep their real times: on Wayland the window's decorations read fontconfig's caches,
    // and with the times of a faked stat() found them stale and wrote them anew, so that every
    // program after it (openbox, slowed by its own rewrite into missing a new window's focus)
    // found them stale in turn.
    setenv("NO_FAKE_STAT", "1", 1);
    setenv("ASAN_OPTIONS", sanitizerOptions().c_str(), 1);
    for (const auto& [name, value] : run.environment) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    execProgram(argv);
  }
}

WindowClock::~WindowClock() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> WindowClock::waitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string whyNoWindowTests() {
  for (const char* program : {"Xvfb", "import", "xdotool"}) {
    if (!programInstalled(program)) {
      return std::string(program) + " is not installed";
    }
  }
  if (fakeTimeLibrary().empty()) {
    return "libfaketime is not installed";
  }
  return {};
}

std::string whyNoWindowManagerTests() {
  if (std::string why = whyNoWindowTests(); !why.empty()) {
    return why;
  }
  if (!programInstalled("openbox") || !programInstalled("xprop")) {
    return "openbox (a window manager) or xprop is not installed";
  }
  return {};
}
