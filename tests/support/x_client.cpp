#include "tests/support/x_client.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

XClient::XClient(const std::string& display) : connection_(XOpenDisplay(display.c_str())) {}

XClient::~XClient() {
  if (connection_ != nullptr) {
    XCloseDisplay(connection_);
  }
}

unsigned long XClient::createWindow(int x, int y, int width, int height) {
  if (connection_ == nullptr) {
    return 0;
  }
  const Window window =
      XCreateSimpleWindow(connection_, DefaultRootWindow(connection_), x, y,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(connection_, window);
  XSync(connection_, False);
  return window;
}

unsigned long XClient::createInputOnlyWindow(int x, int y, int width, int height) {
  if (connection_ == nullptr) {
    return 0;
  }
  XSetWindowAttributes attributes{};
  const Window window =
      XCreateWindow(connection_, DefaultRootWindow(connection_), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0, &attributes);
  XMapWindow(connection_, window);
  XSync(connection_, False);
  return window;
}

bool XClient::destroyWindow(unsigned long window) {
  if (connection_ == nullptr) {
    return false;
  }
  XDestroyWindow(connection_, window);
  XSync(connection_, False);
  return true;
}

bool XClient::resizeWindow(unsigned long window, int width, int height) {
  if (connection_ == nullptr) {
    return false;
  }
  XResizeWindow(connection_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(connection_, False);
  return true;
}

void XClient::setScreenSaverTimeout(int seconds) {
  if (connection_ != nullptr) {
    XSetScreenSaver(connection_, seconds, 0, DontPreferBlanking, AllowExposures);
    XSync(connection_, False);
  }
}

bool XClient::screenSaverOn() {
  if (connection_ == nullptr) {
    return false;
  }
  XScreenSaverInfo info{};
  return XScreenSaverQueryInfo(connection_, DefaultRootWindow(connection_), &info) != 0 &&
         info.state == ScreenSaverOn;
}

bool XClient::canGrabKeyboardAndPointer() {
  if (connection_ == nullptr) {
    return false;
  }
  const Window root = DefaultRootWindow(connection_);
  const int keyboard =
      XGrabKeyboard(connection_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  const int pointer = XGrabPointer(connection_, root, False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  XUngrabKeyboard(connection_, CurrentTime);
  XUngrabPointer(connection_, CurrentTime);
  XSync(connection_, False);
  return keyboard == GrabSuccess && pointer == GrabSuccess;
}
