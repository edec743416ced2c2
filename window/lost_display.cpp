#include "window/lost_display.h"

#include <dlfcn.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "host/signals.h"

namespace {
std::atomic<int> endingSignal{0};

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
int displayLost(void* /*display*/) {
  if (const int taken = endingSignalSoon(); taken != 0) {
    std::_Exit(128 + taken);
  }
  std::fputs("blockclock: lost the connection to the display\n", stderr);
  std::fflush(stderr);
  std::_Exit(1);
}
}  // namespace

void watchForLostDisplay() {
  // SDL loads Xlib itself, when it drives X11; without it loaded there is nothing to watch.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) {
    return;
  }
  using IOErrorHandler = int (*)(void*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  const auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler != nullptr) {
    setHandler(displayLost);
  }
  dlclose(xlib);  // drops only the reference taken here
}

void noteEndingSignal(int number) { endingSignal.store(number); }
