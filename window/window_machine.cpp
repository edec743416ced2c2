#include "window/window_machine.h"

// The window's start and end: SDL's video, the window or the screensaver daemon's, full screen,
// and what is put back at the end.

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/sdl_library.h"
#include "host/standard_error.h"
#include "services/fatal.h"
#include "window/x11_window.h"
#include "window/x_failures.h"

namespace {
bool invisibleDriver(const char* driver) {
  for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
    if (driver != nullptr && std::strcmp(driver, invisible) == 0) {
      return true;
    }
  }
  return false;
}

// Starts SDL's video. The display libraries below it write their complaints (a Wayland library
// about its runtime folder, say) straight to standard error; they go to /dev/null here, so a
// failure reads as the one line that says why.
bool startVideo() {
  const QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void setHints(bool screensaver) {
  // Signals are taken by a thread of our own (SignalWatch); SDL's handlers would turn them into a
  // quit event that looks like the close button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The close button is a request the clock answers (Esc, then Yes), not the end of the program.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A few cells a second are no work for the processor, while an OpenGL context costs a driver's
  // threads and, where OpenGL is itself drawn in software, several times the processor time. The
  // cells go straight into the window's own pixels (shared memory on X11), and only the changed
  // ones are sent.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL keeps the screen awake by default; a clock in a window leaves that to the desktop's
  // settings, as it does in a terminal, and holds it off only while it fills the screen.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A screensaver daemon's window is an X11 window, whatever else the desktop offers.
  if (screensaver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

}  // namespace

std::unique_ptr<WindowMachine> WindowMachine::open(TextConsole& console,
                                                   const WindowOptions& options,
                                                   std::string& error) {
  std::unique_ptr<WindowMachine> machine(new WindowMachine(console, options));
  if (!machine->start(options, error)) {
    return nullptr;
  }
  return machine;
}

bool WindowMachine::start(const WindowOptions& options, std::string& error) {
  // Before anything that may wait on the display, so that an ending signal ends the clock
  // whatever holds it.
  if (!signals_.start()) {
    error = "cannot watch for signals";
    return false;
  }
  const std::string cannot =
      screensaver_ ? "cannot draw as a screensaver: " : "cannot open a window: ";
  if (!loadSdl()) {
    error = cannot + "SDL2 (" + sdlLibraryName + ") cannot be loaded";
    return false;
  }
  const char* display = SDL_getenv("DISPLAY");
  if (screensaver_ && (display == nullptr || *display == '\0')) {
    error = cannot + "no X display (DISPLAY is not set)";
    return false;
  }
  setHints(screensaver_);
  if (!startVideo()) {
    error = cannot + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  watchForXFailures();
  // Without any display SDL settles for a window that nobody can see; a clock nobody sees that
  // runs until it is killed helps no one, so that counts as no display unless it was asked for.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((asked == nullptr || *asked == '\0') && invisibleDriver(SDL_GetCurrentVideoDriver())) {
    error = cannot + "no display (DISPLAY and WAYLAND_DISPLAY name none that answers)";
    return false;
  }
  if (!(screensaver_ ? openSaverWindow(error) : openWindow(options, error))) {
    return false;
  }
  signalEventType_ = SDL_RegisterEvents(1);
  if (signalEventType_ == static_cast<std::uint32_t>(-1)) {
    error = cannot + SDL_GetError();
    return false;
  }
  // The pointer means nothing to the clock; its events would only wake the wait. A screen
  // saver is the one exception: a click, or the pointer moved, ends it as a key does.
  for (const Uint32 ignored : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                               SDL_MOUSEWHEEL, SDL_KEYUP, SDL_TEXTEDITING}) {
    const bool endsASaver = ignored == SDL_MOUSEBUTTONDOWN || ignored == SDL_MOUSEMOTION;
    if (!endsASaver || !windowKeysAreKeys_) {
      SDL_EventState(ignored, SDL_IGNORE);
    }
  }
  // A screensaver's keys are the daemon's: they wake the screen, and the daemon ends the clock.
  // What it hears of its window is the X server's own word that the window was destroyed.
  if (!screensaver_) {
    SDL_StartTextInput();
  } else {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  signals_.handTo(signalEventType_);
  speaker_ = std::make_unique<SdlSpeaker>(false);  // --mute is the chime's and the tones' own
  setEmergencyRestore([this] { restore(); });
  return true;
}

bool WindowMachine::openWindow(const WindowOptions& options, std::string& error) {
  // The largest whole multiple of the picture that fits the display comfortably.
  SDL_Rect usable{0, 0, pictureWidth, pictureHeight};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = openingScale(usable.w, usable.h);
  windowed_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pictureWidth * scale,
               pictureHeight * scale};
  // Full screen from the start: the window is made the display's size and place at once, for an
  // X server without a window manager, where nobody else would make it so (see setFullscreen).
  wasWindowed_ = !options.fullscreen;
  Place opening = windowed_;
  SDL_Rect bounds{};
  if (options.fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0) {
    opening = {bounds.x, bounds.y, bounds.w, bounds.h};
  }
  // High-DPI displays give the window's pixels, not its logical size, and the picture's factor
  // is taken from those.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  window_ =
      SDL_CreateWindow("blockclock", opening.x, opening.y, opening.width, opening.height, flags);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, pictureWidth / 4, pictureHeight / 4);
  setIcon(options.icon);
  SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  if (!takePixels("cannot draw in the window: ", error)) {
    return false;
  }
  if (options.fullscreen && holdsOffScreenSaver_) {
    holdScreenSaver(true);
  }
  return true;
}

// A clock that fills the screen is there to be looked at: the desktop's screensaver waits.
void WindowMachine::holdScreenSaver(bool hold) {
  if (pixels_ != nullptr && pixels_->holdScreenSaver(hold)) {
    return;
  }
  if (hold) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
    releaseScreenSaver(window_);
  }
}

// The window's pixels and the picture laid out in them; else `error` says why, after `cannot`.
bool WindowMachine::takePixels(const std::string& cannot, std::string& error) {
  std::string why;
  pixels_ = WindowPixels::of(window_, why);
  if (pixels_ == nullptr) {
    error = cannot + why;
    return false;
  }
  if (!takeSurface()) {
    const char* sdlError = SDL_GetError();
    error = cannot + (sdlError != nullptr && *sdlError != '\0'
                          ? std::string(sdlError)
                          : std::string("the window has no pixels to draw in"));
    return false;
  }
  return true;
}

// The screensaver daemon's window is made, placed, shown and hidden by the daemon: the clock only
// draws into it, at whatever size it has.
bool WindowMachine::openSaverWindow(std::string& error) {
  const std::optional<unsigned long> target = findSaverWindow(error);
  if (!target) {
    return false;
  }
  window_ =
      SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(*target)));
  if (window_ == nullptr) {
    error = std::string("cannot draw as a screensaver: ") + SDL_GetError();
    return false;
  }
  endQuietlyWhenGone(*target);
  if (!followWindowChanges(window_)) {
    error = "cannot draw as a screensaver: the window is not an X11 window";
    return false;
  }
  return takePixels("cannot draw in the screensaver's window: ", error);
}

WindowMachine::~WindowMachine() {
  speaker_.reset();
  restore();
}

void WindowMachine::restore() {
  // The signals are still watched while the window closes, which may wait on the display.
  signals_.stopHanding();
  for (SDL_Surface** surface : {&stage_, &scaled_}) {
    if (*surface != nullptr) {
      SDL_FreeSurface(*surface);
      *surface = nullptr;
    }
  }
  // The window's own pixels go before the window whose surface they are attached to.
  surface_ = nullptr;
  pixels_.reset();
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }
  setEmergencyRestore(nullptr);
}

void WindowMachine::exitProgram(int status) {
  speaker_.reset();
  restore();
  // Not SDL_Quit: it would close a sound device that may hang, and the process ends anyway.
  exitProcess(status);
}

// A window manager carries out a request for full screen, and gives the window back afterwards
// where it stood and at its size. An X server without one (a kiosk started with xinit) carries out
// no such request, while SDL takes it as done and draws for the display's size: there the window
// takes the size and place of its display itself, and its own again after.
void WindowMachine::setFullscreen(bool fullscreen) {
  const bool managed = windowManagerRuns(window_);
  // SDL puts the pointer back at the same place in the window after the change, which is
  // elsewhere on the screen when the window moved: it goes back where the user left it.
  int pointerX = 0;
  int pointerY = 0;
  SDL_GetGlobalMouseState(&pointerX, &pointerY);
  if (fullscreen) {
    if (!managed) {
      coverDisplay();
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (holdsOffScreenSaver_) {
      holdScreenSaver(true);
    }
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    // A window manager gives a window that opened full screen back at the display's size.
    if (!managed || !wasWindowed_) {
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    wasWindowed_ = true;
    if (holdsOffScreenSaver_) {
      holdScreenSaver(false);
    }
  }
  int movedX = 0;
  int movedY = 0;
  SDL_GetGlobalMouseState(&movedX, &movedY);
  if (movedX != pointerX || movedY != pointerY) {
    SDL_WarpMouseGlobal(pointerX, pointerY);
  }
  // The pointer means nothing on a clock that fills the screen.
  SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
  mustRedrawAll_ = true;
}

// Where the window stands and its size, to go back to, and then the whole of its display.
void WindowMachine::coverDisplay() {
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  }
}
