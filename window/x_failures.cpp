#include "window/x_failures.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/signals.h"
#include "window/loaded_xlib.h"

namespace {
std::atomic<int> endingSignal{0};
std::atomic<unsigned long> quietWindow{0};
// For the handlers, which Xlib gives nothing of ours.
std::optional<Xlib> xlib;

// The ending signal that came, or one still pending: the connection may break a moment before
// the hangup that broke it reaches the clock, so it is looked for a little while.
int endingSignalSoon() {
  const sigset_t ending = signalsMeaning({SignalMeaning::ends});
  for (int tries = 0; tries < 20; ++tries) {
    if (const int taken = endingSignal.load(); taken != 0) {
      return taken;
    }
    sigset_t pending;
    sigpending(&pending);
    for (int number = 1; number < NSIG; ++number) {
      if (sigismember(&ending, number) == 1 && sigismember(&pending, number) == 1) {
        return number;
      }
    }
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  return 0;
}

// Xlib's handler for a broken connection; it must not return. Nothing of the window can be given
// back over a connection that is gone, so the process ends at once.
int displayLost(Display* /*display*/) {
  if (const int taken = endingSignalSoon(); taken != 0) {
    std::_Exit(128 + taken);
  }
  std::fputs("blockclock: lost the connection to the display\n", stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

// What the server said, and of which request: the core requests by their names, an extension's
// by its numbers (its name would be a request of its own, which a handler may not make).
std::string refusal(Display* display, const XErrorEvent& event) {
  char reason[160] = "";
  xlib->getErrorText(display, event.error_code, reason, sizeof reason);
  const std::string major = std::to_string(event.request_code);
  char request[80] = "";
  if (event.request_code < 128) {
    xlib->getErrorDatabaseText(display, "XRequest", major.c_str(), "", request, sizeof request);
  }
  const std::string name =
      request[0] != '\0' ? request : "request " + major + "." + std::to_string(event.minor_code);
  return "the X server refused a request: " + std::string(reason) + " in " + name;
}

// Xlib's handler for a refused request; nothing can be given back from inside it (it may make no
// request of its own), so the process ends at once.
int requestRefused(Display* display, XErrorEvent* event) {
  const bool windowGone = event->error_code == BadWindow || event->error_code == BadDrawable;
  if (windowGone && event->resourceid != 0 && event->resourceid == quietWindow.load()) {
    std::_Exit(0);
  }
  std::fputs(("blockclock: " + refusal(display, *event) + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}
}  // namespace

void watchForXFailures() {
  // SDL loads Xlib itself, when it drives X11; without it loaded there is nothing to watch.
  xlib = loadedXlib();
  if (xlib) {
    xlib->setIOErrorHandler(displayLost);
    xlib->setErrorHandler(requestRefused);
  }
}

void endQuietlyWhenGone(unsigned long window) { quietWindow.store(window); }

void noteEndingSignal(int number) { endingSignal.store(number); }
