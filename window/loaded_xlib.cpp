#include "window/loaded_xlib.h"

#include "window/sdl_loaded_library.h"

std::optional<Xlib> loadedXlib() {
  const SdlLoadedLibrary library("libX11.so.6");
  if (!library) {
    return std::nullopt;
  }
  Xlib xlib;
  const bool complete =
      library.find(xlib.openDisplay, "XOpenDisplay") &&
      library.find(xlib.closeDisplay, "XCloseDisplay") &&
      library.find(xlib.defaultRootWindow, "XDefaultRootWindow") &&
      library.find(xlib.getWindowAttributes, "XGetWindowAttributes") &&
      library.find(xlib.setErrorHandler, "XSetErrorHandler") &&
      library.find(xlib.setIOErrorHandler, "XSetIOErrorHandler") &&
      library.find(xlib.getErrorText, "XGetErrorText") &&
      library.find(xlib.getErrorDatabaseText, "XGetErrorDatabaseText") &&
      library.find(xlib.sync, "XSync") && library.find(xlib.selectInput, "XSelectInput") &&
      library.find(xlib.flush, "XFlush") && library.find(xlib.internAtom, "XInternAtom") &&
      library.find(xlib.getWindowProperty, "XGetWindowProperty") &&
      library.find(xlib.free, "XFree");
  if (!complete) {
    return std::nullopt;
  }
  return xlib;
}
