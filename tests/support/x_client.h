#pragma once

// A connection of the test's own to an X server: windows for a screensaver to draw into, the
// server's own screensaver, and whether another client holds the keyboard or the pointer. Apart
// from the tests, since Xlib's macros clash with ordinary names.

#include <memory>
#include <string>

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return connection_ != nullptr; }

  // A plain window with a black background at (x, y) on the screen, shown; its id, or 0.
  unsigned long createWindow(int x, int y, int width, int height);
  // A window that takes input only and has no pixels (InputOnly), shown; its id, or 0.
  unsigned long createInputOnlyWindow(int x, int y, int width, int height);
  bool resizeWindow(unsigned long window, int width, int height);
  // Destroys a window, whichever client made it.
  bool destroyWindow(unsigned long window);

  // The server's own screensaver comes on after so many seconds without input. The server keeps
  // the setting while this connection lasts (it starts afresh when its last client goes).
  void setScreenSaverTimeout(int seconds);
  // Whether the server's screensaver is on now.
  bool screenSaverOn();

  // Whether this connection can grab the keyboard and the pointer now, which it cannot while
  // another client holds either; a grab it got is let go at once.
  bool canGrabKeyboardAndPointer();

 private:
  struct _XDisplay* connection_ = nullptr;
};
