#pragma once

// A Wayland compositor of the test's own for the window tests: weston, drawing with pixman into a
// window of an X server of its own (Xvfb), which gives it a seat (a keyboard and a pointer, driven
// by xdotool there) and its screenshots. The clock is a client of weston alone: no X server is
// named to it. (weston's headless back end has no seat, and SDL's Wayland driver does not start
// without one.)

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/virtual_display.h"

class NestedWeston {
 public:
  // An output of `width` x `height` in weston's own units, at `scale` real pixels to each; its
  // screensaver (the idle fade) after `idleSeconds` without input, or never when 0.
  NestedWeston(int width, int height, int scale, int idleSeconds = 0);
  ~NestedWeston();
  NestedWeston(const NestedWeston&) = delete;
  NestedWeston& operator=(const NestedWeston&) = delete;

  // Whether weston has started and made its socket.
  bool ready() const { return ready_; }
  // The X server weston's output shows on, for screenshots and input.
  const std::string& host() const { return host_->name(); }
  // What the clock needs to be weston's client and no X server's: no DISPLAY, the socket,
  // SDL's Wayland driver.
  std::vector<std::string> clientWrapper() const { return {"env", "-u", "DISPLAY"}; }
  std::vector<std::pair<std::string, std::string>> clientEnvironment() const;
  // Moves the pointer to (x, y) on the output, in real pixels, and clicks there. weston follows
  // the pointer only once it has come into its window, so it goes off the output first.
  bool click(int x, int y) const;
  // Presses a key by xdotool's names ("F11", "alt+Return"): weston gives it to the window it
  // has made active.
  bool pressKey(const std::string& key) const;

 private:
  int width_;  // the output's real pixels
  int height_;
  std::unique_ptr<VirtualDisplay> host_;
  std::string folder_;  // XDG_RUNTIME_DIR: the socket, and weston's settings
  std::string socket_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Why the window cannot be tested on Wayland here (weston, or what the X window tests need, is
// missing), or empty when it can.
std::string whyNoWaylandTests();

// Where the picture shows on the screenshot, its top left corner, found by its first lit pixel
// and checked pixel for pixel; nothing when it is nowhere.
std::optional<std::pair<int, int>> findPicture(const Screenshot& shot, const Picture& picture);
