#include "window/window_machine.h"

// The window's events and its wait: keys and typed text for the clock, the window's own keys,
// the close button, and what makes it draw again.

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/pc_keyboard.h"
#include "window/window_keys.h"
#include "window/x11_window.h"

namespace {
using std::chrono::nanoseconds;

// SDL's wait takes whole milliseconds; rounding up keeps it from waking just short of the
// deadline and spinning through the last fraction.
int waitMilliseconds(nanoseconds left) {
  constexpr nanoseconds longest = std::chrono::hours(1);
  const auto bounded = std::min(left, longest);
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(bounded).count());
}
}  // namespace

void WindowMachine::pushKey(std::string keyText) {
  if (console_.keysWaiting() < keyBufferSize) {
    console_.pushKey(std::move(keyText));
  }
}

// A close request is not a key of the keyboard: a full keyboard buffer does not lose it.
void WindowMachine::requestClose() { console_.pushKey(std::string(closeRequestKey)); }

bool WindowMachine::handleEvent(const SDL_Event& event) {
  if (event.type == signalEventType_) {
    exitProgram(128 + event.user.code);
  }
  // A hack whose window was taken away has nothing left to do and nothing wrong to say. Nothing
  // of the window is there to give back, and SDL's closing would ask the server about it.
  if (screensaver_ && event.type == SDL_SYSWMEVENT &&
      tellsOfDestroyedWindow(*event.syswm.msg, window_)) {
    exitProcess(0);
  }
  // A screensaver hears nothing of keys or of requests to close: they are the daemon's, which
  // ends the clock with a signal.
  if (screensaver_ &&
      (event.type != SDL_WINDOWEVENT || event.window.event == SDL_WINDOWEVENT_CLOSE)) {
    return false;
  }
  switch (event.type) {
    case SDL_QUIT:
      // The desktop asks the program to end (the window's close request comes as its own event,
      // below): the clock's answer is the same.
      requestClose();
      return true;
    case SDL_KEYDOWN:
      return handleKeyPress(event.key);
    case SDL_MOUSEMOTION:
      // Only a screen saver hears it (the other windows ignore the pointer): moved further than
      // a knock on the desk moves it, it is Esc.
      if (!pointerAtStart_) {
        pointerAtStart_ = {event.motion.x, event.motion.y};
        return false;
      }
      if (std::abs(event.motion.x - pointerAtStart_->x) <= pointerSlack &&
          std::abs(event.motion.y - pointerAtStart_->y) <= pointerSlack) {
        return false;
      }
      pushKey(std::string(1, static_cast<char>(escCode)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
      // Only a screen saver hears it (the other windows ignore the pointer): as Esc.
      pushKey(std::string(1, static_cast<char>(escCode)));
      return true;
    case SDL_TEXTINPUT: {
      if (dropNextText_) {
        dropNextText_ = false;
        return false;
      }
      const std::vector<std::string> keys = keyTextsForTypedText(event.text.text);
      for (const std::string& key : keys) {
        pushKey(key);
      }
      return !keys.empty();
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The close button asks as Esc does; asked again while the question shows, it is Yes.
          requestClose();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          mustRedrawAll_ = true;
          break;
        default:
          break;
      }
      return false;
    default:
      return false;
  }
}

bool WindowMachine::handleKeyPress(const SDL_KeyboardEvent& press) {
  const SDL_Keycode keycode = press.keysym.sym;
  const bool alt = (press.keysym.mod & KMOD_ALT) != 0;
  // A key held down repeats alone. SDL takes a key that goes up and down again within two
  // milliseconds for the keyboard's own repeat, and loses its release: each key typed that fast
  // (by a program) comes marked as a repeat. One that comes after another key is new.
  const bool held = press.repeat != 0 && keycode == lastKeyDown_;
  lastKeyDown_ = keycode;
  // F11 and Alt+Enter belong to the window and never reach the clock. Whether it fills the
  // screen is read from the window, not kept: the window manager may have changed it.
  if (!windowKeysAreKeys_ &&
      (keycode == SDLK_F11 || (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)))) {
    if (!held) {
      setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0);
    }
    return false;
  }
  std::string key = keyTextForKeyPress(keycode, press.keysym.mod);
  // Only Alt+letter brings text as well; a character typed through a key the keyboard map lacks
  // comes as text alone, so text after other keys is kept.
  dropNextText_ = alt && keycode >= SDLK_a && keycode <= SDLK_z;
  // A screen saver ends on every key, Shift, Ctrl or Alt pressed alone among them (the usual way
  // to wake a screen): one without a key text of its own is Esc.
  if (key.empty() && windowKeysAreKeys_) {
    key = std::string(1, static_cast<char>(escCode));
  }
  if (key.empty()) {
    return false;
  }
  pushKey(std::move(key));
  return true;
}

void WindowMachine::waitUntil(Instant deadline) {
  present();
  speaker_->closeWhenIdle();
  for (;;) {
    const Instant current = now();
    if (current >= deadline) {
      return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMilliseconds(deadline - current)) == 0) {
      continue;
    }
    if (handleEvent(event)) {
      return;
    }
    if (mustRedrawAll_) {
      present();
    }
  }
}
