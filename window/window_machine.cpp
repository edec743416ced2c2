#include "window/window_machine.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/keyboard_buffer.h"
#include "host/signals.h"
#include "host/standard_error.h"
#include "services/cp437.h"
#include "services/fatal.h"
#include "window/lost_display.h"
#include "window/window_keys.h"

namespace {
using std::chrono::nanoseconds;

constexpr int pictureWidth = consoleColumns * cellWidth;  // 640
constexpr int pictureHeight = consoleRows * cellHeight;   // 480

// The standard 16-colour palette: red, green and blue each at level 0, 21, 42 or 63 of 63
// (0x00, 0x55, 0xAA, 0xFF), with brown's green at 21 rather than 42.
constexpr std::array<std::uint32_t, 16> palette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};
constexpr std::uint32_t black = palette[0];

// Where the glyph shapes come from, best first: VGA shapes with wide Unicode tables, all 8x16.
constexpr std::array<const char*, 6> fontPaths = {
    "/usr/share/consolefonts/Uni2-VGA16.psf.gz",
    "/usr/share/consolefonts/Uni1-VGA16.psf.gz",
    "/usr/share/consolefonts/Uni3-Fixed16.psf.gz",
    "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
};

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

}  // namespace

std::unique_ptr<WindowMachine> WindowMachine::open(TextConsole& console, bool muted,
                                                   std::string& error, std::string& warning) {
  std::unique_ptr<WindowMachine> machine(new WindowMachine(console));
  if (!machine->start(muted, error, warning)) {
    return nullptr;
  }
  return machine;
}

bool WindowMachine::start(bool muted, std::string& error, std::string& warning) {
  // Signals are taken by a thread of our own (below); SDL's handlers would turn them into a quit
  // event that looks like the close button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Sharp cells at every size: each picture pixel becomes a block of window pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // One small picture a second is no work for the processor, while an OpenGL context costs a
  // driver's threads and, where OpenGL is itself drawn in software, several times the processor
  // time. Straight to the window's own pixels, then; the environment can still choose otherwise.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL keeps the screen awake by default; a clock in a window leaves that to the desktop's
  // settings, as it does in a terminal.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
  window_ = SDL_CreateWindow("blockclock", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             pictureWidth, pictureHeight, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, pictureWidth / 4, pictureHeight / 4);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  // The picture keeps its 4:3 shape, centred between black bars.
  SDL_RenderSetLogicalSize(renderer_, pictureWidth, pictureHeight);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               pictureWidth, pictureHeight);
  signalEventType_ = SDL_RegisterEvents(1);
  if (texture_ == nullptr || signalEventType_ == static_cast<std::uint32_t>(-1)) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  // The pointer means nothing to the clock; its events would only wake the wait.
  for (const Uint32 ignored : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                               SDL_MOUSEWHEEL, SDL_KEYUP, SDL_TEXTEDITING}) {
    SDL_EventState(ignored, SDL_IGNORE);
  }
  SDL_StartTextInput();
  loadGlyphs(warning);

  // A window has nothing to lay out again on a terminal's resize, nor to repaint when the clock
  // goes on after a stop; those signals stay blocked.
  const sigset_t signals = signalsMeaning({SignalMeaning::ends});
  signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ < 0 || stopFd_ < 0) {
    error = "cannot watch for signals";
    return false;
  }
  speaker_ = std::make_unique<SdlSpeaker>(muted);
  setEmergencyRestore([this] { restore(); });
  signalThread_ = std::thread(&WindowMachine::watchSignals, this);
  return true;
}

void WindowMachine::loadGlyphs(std::string& warning) {
  std::optional<PsfFont> font;
  for (const char* path : fontPaths) {
    std::string error;
    font = loadPsfFontFile(path, error);
    if (font && font->width == cellWidth && font->height == cellHeight) {
      break;
    }
    font.reset();
  }
  if (!font) {
    warning =
        "no 8x16 console font found (console-setup-linux has them); only the big digits and "
        "the frame will show";
  }
  glyphs_ = cp437CellGlyphs(font ? &*font : nullptr);
}

WindowMachine::~WindowMachine() {
  speaker_.reset();
  restore();
}

void WindowMachine::restore() {
  if (signalThread_.joinable()) {
    const std::uint64_t stop = 1;
    if (write(stopFd_, &stop, sizeof stop) == static_cast<ssize_t>(sizeof stop)) {
      signalThread_.join();
    } else {
      signalThread_.detach();
    }
  }
  for (int* descriptor : {&signalFd_, &stopFd_}) {
    if (*descriptor >= 0) {
      close(*descriptor);
      *descriptor = -1;
    }
  }
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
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

// Runs on its own thread: turns each ending signal into an event for the window's wait, which
// then ends the program on the program's own thread.
void WindowMachine::watchSignals() {
  pollfd watched[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if ((watched[1].revents & POLLIN) != 0) {
      return;
    }
    signalfd_siginfo info{};
    if ((watched[0].revents & POLLIN) != 0 &&
        read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      noteEndingSignal(static_cast<int>(info.ssi_signo));
      SDL_Event event{};
      event.type = signalEventType_;
      event.user.code = static_cast<Sint32>(info.ssi_signo);
      SDL_PushEvent(&event);
    }
  }
}

void WindowMachine::exitProgram(int status) {
  speaker_.reset();
  restore();
  SDL_Quit();
  std::exit(status);
}

void WindowMachine::drawCell(int row, int column, const Cell& cell) {
  const SDL_Rect area{(column - 1) * cellWidth, (row - 1) * cellHeight, cellWidth, cellHeight};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) {
    return;
  }
  const CellGlyph& glyph = glyphs_[cell.code];
  const std::uint32_t ink = palette[cell.colour & 15u];
  for (int y = 0; y < cellHeight; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
    for (int x = 0; x < cellWidth; ++x) {
      line[x] = (bits & (0x80 >> x)) != 0 ? ink : black;
    }
  }
  SDL_UnlockTexture(texture_);
}

void WindowMachine::present() {
  if (renderer_ == nullptr || texture_ == nullptr) {
    return;
  }
  const bool changed = shown_.drawChanged(
      console_, [this](int row, int column, const Cell& cell) { drawCell(row, column, cell); });
  if (!changed && !mustPresent_) {
    return;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  mustPresent_ = false;
}

void WindowMachine::pushKey(std::string keyText) {
  if (console_.keysWaiting() < keyBufferSize) {
    console_.pushKey(std::move(keyText));
  }
}

bool WindowMachine::handleEvent(const SDL_Event& event) {
  if (event.type == signalEventType_) {
    exitProgram(128 + event.user.code);
  }
  switch (event.type) {
    case SDL_QUIT:
      // The close button: the user leaves as asked, so it ends with status 0 as Y does, only
      // without the farewell tones.
      WindowMachine::exitProgram(0);
    case SDL_KEYDOWN: {
      std::string key = keyTextForKeyPress(event.key.keysym.sym, event.key.keysym.mod);
      // Only Alt+letter brings text as well; a character typed through a key the keyboard map
      // lacks comes as text alone, so text after other keys is kept.
      const SDL_Keycode keycode = event.key.keysym.sym;
      dropNextText_ =
          (event.key.keysym.mod & KMOD_ALT) != 0 && keycode >= SDLK_a && keycode <= SDLK_z;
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
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          mustPresent_ = true;
          break;
        default:
          break;
      }
      return false;
    case SDL_RENDER_TARGETS_RESET:
      mustPresent_ = true;
      return false;
    case SDL_RENDER_DEVICE_RESET:
      // The texture is gone with the device: make a new one and draw every cell into it.
      if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
      }
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   pictureWidth, pictureHeight);
      shown_.forget();
      mustPresent_ = true;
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
    if (mustPresent_) {
      present();
    }
  }
}
