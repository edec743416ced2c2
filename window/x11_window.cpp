#include "window/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "services/quoted.h"
#include "window/loaded_xlib.h"
#include "window/sdl_loaded_library.h"

namespace {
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

// Asks the server with Xlib's handler for refused requests set aside, so that a refusal is an
// answer rather than the end of the program: false when the server refused any of `ask`.
template <typename Ask>
bool askedWithoutRefusal(const Xlib& xlib, Display* display, const Ask& ask) {
  xlib.sync(display, False);
  lastErrorCode = 0;
  const auto previous = xlib.setErrorHandler(noteError);
  const bool answered = ask();
  xlib.sync(display, False);
  xlib.setErrorHandler(previous);
  return answered && lastErrorCode == 0;
}

std::optional<XWindowAttributes> windowAttributes(const Xlib& xlib, Display* display,
                                                  Window window) {
  XWindowAttributes attributes{};
  if (!askedWithoutRefusal(xlib, display, [&] {
        return xlib.getWindowAttributes(display, window, &attributes) != 0;
      })) {
    return std::nullopt;
  }
  return attributes;
}

// The window that a window's _NET_SUPPORTING_WM_CHECK names; nothing when it names none or the
// window is gone.
std::optional<Window> supportingWindow(const Xlib& xlib, Display* display, Window window) {
  const Atom check = xlib.internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  std::optional<Window> named;
  askedWithoutRefusal(xlib, display, [&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    if (xlib.getWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &left, &value) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
      named = *reinterpret_cast<const Window*>(value);
    }
    if (value != nullptr) {
      xlib.free(value);
    }
    return true;
  });
  return named;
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
  } else if (const auto attributes = windowAttributes(*xlib, display, *window); !attributes) {
    error = "cannot draw as a screensaver: XSCREENSAVER_WINDOW names no window on the display: " +
            quotedForMessage(named);
    window.reset();
  } else if (attributes->c_class == InputOnly) {
    error =
        "cannot draw as a screensaver: XSCREENSAVER_WINDOW names a window that cannot be "
        "drawn into (InputOnly): " +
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

bool windowManagerRuns(SDL_Window* window) {
  const std::optional<Xlib> xlib = loadedXlib();
  const auto connection = sdlConnection(window);
  if (!xlib || !connection) {
    return true;  // not X11: the compositor places the windows
  }
  Display* display = connection->first;
  const std::optional<Window> named =
      supportingWindow(*xlib, display, xlib->defaultRootWindow(display));
  return named && supportingWindow(*xlib, display, *named) == named;
}

bool tellsOfDestroyedWindow(const SDL_SysWMmsg& message, SDL_Window* window) {
  const auto connection = sdlConnection(window);
  return message.subsystem == SDL_SYSWM_X11 && connection &&
         message.msg.x11.event.type == DestroyNotify &&
         message.msg.x11.event.xdestroywindow.window == connection->second;
}

void releaseScreenSaver(SDL_Window* window) {
  // Loaded only where SDL used it; then SDL's suspension is the one to lift.
  const SdlLoadedLibrary library("libXss.so.1");
  const std::optional<Xlib> xlib = loadedXlib();
  const auto connection = sdlConnection(window);
  void (*suspend)(Display*, Bool) = nullptr;
  if (xlib && connection && library.find(suspend, "XScreenSaverSuspend")) {
    suspend(connection->first, False);
    xlib->flush(connection->first);
  }
}
