#include "window/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <utility>

#include "services/quoted.h"

namespace {
// What is used of Xlib, from the copy SDL loaded for its X11 driver.
struct Xlib {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XSelectInput) selectInput = nullptr;
  decltype(&XFlush) flush = nullptr;
};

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
      find(xlib.setErrorHandler, "XSetErrorHandler") && find(xlib.sync, "XSync") &&
      find(xlib.selectInput, "XSelectInput") && find(xlib.flush, "XFlush");
  // SDL keeps the library loaded; only the reference taken here is dropped.
  dlclose(library);
  if (!complete) {
    return std::nullopt;
  }
  return xlib;
}

// Xlib reports a failed request to a handler, which cannot be given anything of ours: the one
// question asked while it is in place sees the answer here.
int lastErrorCode = 0;
int noteError(Display* /*display*/, XErrorEvent* event) {
  lastErrorCode = event->error_code;
  return 0;
}

// SDL's connection to the X server and its window there; nothing off X11.
std::optional<std::pair<Display*, Window>> sdlConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return std::pair{info.info.x11.display, info.info.x11.window};
}

bool windowExists(const Xlib& xlib, Display* display, Window window) {
  xlib.sync(display, False);
  lastErrorCode = 0;
  const auto previous = xlib.setErrorHandler(noteError);
  XWindowAttributes attributes{};
  const Status found = xlib.getWindowAttributes(display, window, &attributes);
  xlib.sync(display, False);
  xlib.setErrorHandler(previous);
  return found != 0 && lastErrorCode == 0;
}

}  // namespace

std::optional<unsigned long> parseWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  // X's ids are 32 bits; from_chars takes no sign, blank or prefix of its own.
  std::uint32_t id = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, id, base);
  if (text.empty() || read.ec != std::errc() || read.ptr != end || id == 0) {
    return std::nullopt;
  }
  return id;
}

std::optional<unsigned long> findSaverWindow(std::string& error) {
  const char* named = std::getenv("XSCREENSAVER_WINDOW");
  std::optional<unsigned long> window;
  if (named != nullptr && *named != '\0') {
    window = parseWindowId(named);
    if (!window) {
      error = "XSCREENSAVER_WINDOW is not a window id: " + quotedForMessage(named) +
              " (decimal, or hexadecimal after 0x)";
      return std::nullopt;
    }
  }
  const std::optional<Xlib> xlib = loadedXlib();
  Display* display = xlib ? xlib->openDisplay(nullptr) : nullptr;
  if (display == nullptr) {
    error = "cannot draw as a screensaver: no X display (DISPLAY names none that answers)";
    return std::nullopt;
  }
  if (!window) {
    window = xlib->defaultRootWindow(display);
  } else if (!windowExists(*xlib, display, *window)) {
    error = "cannot draw as a screensaver: XSCREENSAVER_WINDOW names no window on the display: " +
            quotedForMessage(named);
    window.reset();
  }
  xlib->closeDisplay(display);
  return window;
}

bool followWindowChanges(SDL_Window* window) {
  const std::optional<Xlib> xlib = loadedXlib();
  const auto connection = sdlConnection(window);
  if (!xlib || !connection) {
    return false;
  }
  const auto [display, xWindow] = *connection;
  XWindowAttributes attributes{};
  if (xlib->getWindowAttributes(display, xWindow, &attributes) == 0) {
    return false;
  }
  // Added to what SDL's connection already hears of the window (nothing, as a rule). Events
  // that only one client may hear, the pointer's buttons among them, are left to the daemon.
  xlib->selectInput(display, xWindow,
                    attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  xlib->flush(display);
  return true;
}

void releaseScreenSaver(SDL_Window* window) {
  // Loaded only where SDL used it; then SDL's suspension is the one to lift.
  void* library = dlopen("libXss.so.1", RTLD_NOW | RTLD_NOLOAD);
  const std::optional<Xlib> xlib = loadedXlib();
  const auto connection = sdlConnection(window);
  if (library != nullptr && xlib && connection) {
    using Suspend = void (*)(Display*, Bool);
    if (const auto suspend = reinterpret_cast<Suspend>(dlsym(library, "XScreenSaverSuspend"))) {
      suspend(connection->first, False);
      xlib->flush(connection->first);
    }
  }
  if (library != nullptr) {
    dlclose(library);
  }
}
