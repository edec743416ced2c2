#pragma once

// A second Wayland compositor for the window tests: sway on its headless back end, drawing with
// pixman. It offers the idle inhibitor that weston 10 lacks, and its IPC (swaymsg) tells whether
// a window fills the output and holds the screen's idle off. Its seat has no devices: keys come
// from wtype's virtual keyboard. sway will not run as root; under root it, and the clock with it,
// run as nobody (setpriv).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HeadlessSway {
 public:
  HeadlessSway();
  ~HeadlessSway();
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  // Whether sway has started and answers on its IPC socket.
  bool ready() const { return ready_; }
  // What the clock needs to be sway's client, as sway's user, with no X server named to it.
  std::vector<std::string> clientWrapper() const;
  std::vector<std::pair<std::string, std::string>> clientEnvironment() const;
  // Types with wtype (its arguments: "-k", "F11") once `delay` has passed, in the background. A
  // keyboard that comes to a seat without one while SDL 2.26's Wayland driver runs crashes SDL:
  // the first keys are asked for before the clock starts, so that their keyboard is there first.
  void typeLater(std::chrono::milliseconds delay, const std::vector<std::string>& arguments);

  // The clock's window as sway shows it: whether it fills the output, and whether the clock
  // holds the idle off (an inhibitor of its own on its surface); nothing while there is none.
  struct View {
    bool fullscreen = false;
    bool holdsIdleOff = false;
  };
  std::optional<View> clockView() const;

 private:
  std::vector<std::string> asUser(std::vector<std::string> argv) const;
  std::vector<std::string> userEnvironment() const;

  std::string folder_;  // sway's XDG_RUNTIME_DIR and HOME: its sockets and its config
  std::string socket_;  // its clients'
  pid_t pid_ = -1;
  std::vector<pid_t> typists_;
  bool ready_ = false;
};

// Why the window cannot be tested under sway here (sway, swaymsg, wtype or python3 is missing,
// or setpriv under root), or empty when it can.
std::string whyNoSwayTests();
