#include "window/window_machine.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/sdl_library.h"
#include "host/standard_error.h"
#include "picture/console_picture.h"
#include "services/fatal.h"
#include "services/pc_keyboard.h"
#include "window/lost_display.h"
#include "window/window_keys.h"

namespace {
using std::chrono::nanoseconds;

// The picture's pixels are 0xRRGGBB, which is SDL's RGB888 (32 bits, the top 8 unused).
constexpr Uint32 stageFormat = SDL_PIXELFORMAT_RGB888;

// SDL's wait takes whole milliseconds; rounding up keeps it from waking just short of the
// deadline and spinning through the last fraction.
int waitMilliseconds(nanoseconds left) {
  constexpr nanoseconds longest = std::chrono::hours(1);
  const auto bounded = std::min(left, longest);
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(bounded).count());
}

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

void setHints() {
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
  // settings, as it does in a terminal.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// The icon for the window manager's task list and title bar.
void setIcon(SDL_Window* window, const Picture& icon) {
  if (icon.pixels.empty()) {
    return;
  }
  // SDL takes pixels it may write to, though it only reads an icon's.
  std::vector<std::uint32_t> pixels = icon.pixels;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon.width, icon.height,
                                                            32, icon.width * 4, stageFormat);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);  // SDL keeps a copy
    SDL_FreeSurface(surface);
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
  if (!loadSdl()) {
    error = std::string("cannot open a window: SDL2 (") + sdlLibraryName + ") cannot be loaded";
    return false;
  }
  setHints();
  if (!startVideo()) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  watchForLostDisplay();
  // Without any display SDL settles for a window that nobody can see; a clock nobody sees that
  // runs until it is killed helps no one, so that counts as no display unless it was asked for.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((asked == nullptr || *asked == '\0') && invisibleDriver(SDL_GetCurrentVideoDriver())) {
    error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY name none that answers)";
    return false;
  }
  if (!openWindow(options, error)) {
    return false;
  }
  signalEventType_ = SDL_RegisterEvents(1);
  if (signalEventType_ == static_cast<std::uint32_t>(-1)) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // The pointer means nothing to the clock; its events would only wake the wait.
  for (const Uint32 ignored : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                               SDL_MOUSEWHEEL, SDL_KEYUP, SDL_TEXTEDITING}) {
    SDL_EventState(ignored, SDL_IGNORE);
  }
  SDL_StartTextInput();
  signals_.handTo(signalEventType_);
  speaker_ = std::make_unique<SdlSpeaker>(options.muted);
  setEmergencyRestore([this] { restore(); });
  return true;
}

bool WindowMachine::openWindow(const WindowOptions& options, std::string& error) {
  // The largest whole multiple of the picture that fits the display comfortably.
  SDL_Rect usable{0, 0, pictureWidth, pictureHeight};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = openingScale(usable.w, usable.h);
  // High-DPI displays give the window's pixels, not its logical size, and the picture's factor
  // is taken from those.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  window_ = SDL_CreateWindow("blockclock", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             pictureWidth * scale, pictureHeight * scale, flags);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, pictureWidth / 4, pictureHeight / 4);
  setIcon(window_, options.icon);
  SDL_ShowCursor(options.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  if (!takeSurface()) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  return true;
}

WindowMachine::~WindowMachine() {
  speaker_.reset();
  restore();
}

void WindowMachine::restore() {
  // The signals are still watched while the window closes, which may wait on the display.
  signals_.stopHanding();
  if (stage_ != nullptr) {
    SDL_FreeSurface(stage_);
    stage_ = nullptr;
  }
  surface_ = nullptr;  // the window's own, freed with it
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

// Takes the window's pixels as they are now (a resize or a change of display replaces them) and
// lays the picture out in them; false when there are none to draw in.
bool WindowMachine::takeSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    return false;
  }
  if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) {
    return true;
  }
  surface_ = surface;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  layout_ = fitPicture(surface->w, surface->h);
  const int stageWidth = layout_.scale == 0 ? pictureWidth : cellWidth * layout_.scale;
  const int stageHeight = layout_.scale == 0 ? pictureHeight : cellHeight * layout_.scale;
  if (stage_ == nullptr || stage_->w != stageWidth || stage_->h != stageHeight) {
    if (stage_ != nullptr) {
      SDL_FreeSurface(stage_);
    }
    stagePixels_.assign(
        static_cast<std::size_t>(stageWidth) * static_cast<std::size_t>(stageHeight), 0);
    stage_ = SDL_CreateRGBSurfaceWithFormatFrom(stagePixels_.data(), stageWidth, stageHeight, 32,
                                                stageWidth * 4, stageFormat);
    if (stage_ == nullptr) {
      return false;
    }
    // Each stage pixel lands on exactly one window pixel, or on the nearest when shrunk.
    SDL_SetSurfaceBlendMode(stage_, SDL_BLENDMODE_NONE);
  }
  mustRedrawAll_ = true;
  return true;
}

void WindowMachine::drawCell(int row, int column, const Cell& cell) {
  const std::span<std::uint32_t> stage(stagePixels_);
  if (layout_.scale == 0) {
    const std::size_t corner =
        static_cast<std::size_t>((row - 1) * cellHeight * pictureWidth + (column - 1) * cellWidth);
    renderCell(cell, vgaPalette, glyphs_, 1, stage.subspan(corner), pictureWidth);
    return;
  }
  renderCell(cell, vgaPalette, glyphs_, layout_.scale, stage,
             static_cast<std::size_t>(cellWidth * layout_.scale));
  const Area area{layout_.x + (column - 1) * stage_->w, layout_.y + (row - 1) * stage_->h,
                  stage_->w, stage_->h};
  SDL_Rect target{area.x, area.y, area.width, area.height};
  SDL_BlitSurface(stage_, nullptr, surface_, &target);
  // Cells come row by row, left to right: a run of them in one row is sent as one area.
  if (!drawn_.empty() && drawn_.back().y == area.y &&
      drawn_.back().x + drawn_.back().width == area.x) {
    drawn_.back().width += area.width;
  } else {
    drawn_.push_back(area);
  }
}

void WindowMachine::present() {
  if (window_ == nullptr || !takeSurface()) {
    return;
  }
  if (mustRedrawAll_) {
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    shown_.forget();
  }
  drawn_.clear();
  const bool changed = shown_.drawChanged(
      console_, [this](int row, int column, const Cell& cell) { drawCell(row, column, cell); });
  if (changed && layout_.scale == 0) {
    SDL_Rect target{layout_.x, layout_.y, layout_.width, layout_.height};
    SDL_BlitScaled(stage_, nullptr, surface_, &target);
    drawn_.assign(1, Area{layout_.x, layout_.y, layout_.width, layout_.height});
  }
  if (mustRedrawAll_) {
    drawn_.assign(1, Area{0, 0, surface_->w, surface_->h});
  }
  mustRedrawAll_ = false;
  if (drawn_.empty()) {
    return;
  }
  std::vector<SDL_Rect> areas;
  areas.reserve(drawn_.size());
  for (const Area& area : drawn_) {
    areas.push_back(SDL_Rect{area.x, area.y, area.width, area.height});
  }
  SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
}

void WindowMachine::toggleFullscreen() {
  // The window's own state, not a copy: the window manager may have changed it meanwhile.
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  // The pointer means nothing on a clock that fills the screen.
  SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
  mustRedrawAll_ = true;
}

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
  switch (event.type) {
    case SDL_QUIT:
      // The desktop asks the program to end (the window's close request comes as its own event,
      // below): the clock's answer is the same.
      requestClose();
      return true;
    case SDL_KEYDOWN: {
      const SDL_Keycode keycode = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      // F11 and Alt+Enter belong to the window and never reach the clock.
      if (keycode == SDLK_F11 || (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER))) {
        if (event.key.repeat == 0) {
          toggleFullscreen();
        }
        return false;
      }
      std::string key = keyTextForKeyPress(keycode, event.key.keysym.mod);
      // Only Alt+letter brings text as well; a character typed through a key the keyboard map
      // lacks comes as text alone, so text after other keys is kept.
      dropNextText_ = alt && keycode >= SDLK_a && keycode <= SDLK_z;
      if (key.empty()) {
        return false;
      }
      pushKey(std::move(key));
      return true;
    }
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
