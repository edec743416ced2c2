#pragma once

// The few calls of Xlib the window makes itself, from the copy SDL loaded for its X11 driver:
// none of them is linked, so the clock runs where there is no X at all.

#include <X11/Xlib.h>

#include <optional>

struct Xlib {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XSetIOErrorHandler) setIOErrorHandler = nullptr;
  decltype(&XGetErrorText) getErrorText = nullptr;
  decltype(&XGetErrorDatabaseText) getErrorDatabaseText = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XSelectInput) selectInput = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&XFree) free = nullptr;
};

// Nothing where SDL has not loaded Xlib (it drives no X server) or a call is missing.
std::optional<Xlib> loadedXlib();
