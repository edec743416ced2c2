#include "window/loaded_xlib.h"

#include <dlfcn.h>

#include <type_traits>

std::optional<Xlib> loadedXlib() {
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) {
    return std::nullopt;
  }
  const auto find = [library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    return function != nullptr;
  };
  Xlib xlib;
  const bool complete =
      find(xlib.openDisplay, "XOpenDisplay") && find(xlib.closeDisplay, "XCloseDisplay") &&
      find(xlib.defaultRootWindow, "XDefaultRootWindow") &&
      find(xlib.getWindowAttributes, "XGetWindowAttributes") &&
      find(xlib.setErrorHandler, "XSetErrorHandler") &&
      find(xlib.setIOErrorHandler, "XSetIOErrorHandler") &&
      find(xlib.getErrorText, "XGetErrorText") &&
      find(xlib.getErrorDatabaseText, "XGetErrorDatabaseText") && find(xlib.sync, "XSync") &&
      find(xlib.selectInput, "XSelectInput") && find(xlib.flush, "XFlush") &&
      find(xlib.internAtom, "XInternAtom") && find(xlib.getWindowProperty, "XGetWindowProperty") &&
      find(xlib.free, "XFree");
  // SDL keeps the library loaded; only the reference taken here is dropped.
  dlclose(library);
  if (!complete) {
    return std::nullopt;
  }
  return xlib;
}
