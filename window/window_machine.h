#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl_speaker.h"
#include "host/system_clock.h"
#include "host/time_zone.h"
#include "picture/cell_glyphs.h"
#include "picture/console_picture.h"
#include "picture/picture_scale.h"
#include "picture/vga_glyphs.h"
#include "services/machine.h"
#include "services/shown_cells.h"
#include "services/text_console.h"
#include "window/picture_layout.h"
#include "window/signal_watch.h"
#include "window/window_pixels.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct SDL_KeyboardEvent;

struct WindowOptions {
  bool fullscreen = false;
  // A screensaver's picture, in the window an X screensaver daemon names (XSCREENSAVER_WINDOW)
  // or else in the root window: the picture walks across the black a step each minute, and the
  // keys, the pointer and the window itself are the daemon's.
  bool screensaver = false;
  // The clock is itself a screen saver (--saver), started by a program such as xss-lock when the
  // X server's own screensaver came on: filling the screen, it leaves that screensaver as it is
  // (holding it off would tell such a program that the screensaver was ended).
  bool isScreenSaver = false;
  CellGlyphs glyphs = vgaGlyphs();
  // The window's icon, square; none when empty.
  Picture icon;
};

// Presents the console in a desktop window through SDL2: the 640x480 picture of the 80x30 cells
// as large as the window lets it be, centred on black, at a whole factor where that fills enough
// of it (else each real pixel the average of what it covers: window/picture_layout.h). Only the
// cells that changed are drawn and sent to the display, and only what the screen can show. Keys,
// the window's close button and signals all arrive through the one wait, so an idle clock sleeps
// between seconds.
class WindowMachine : public Machine {
 public:
  // Opens the window; on failure gives nothing and says why in `error`.
  static std::unique_ptr<WindowMachine> open(TextConsole& console, const WindowOptions& options,
                                             std::string& error);
  ~WindowMachine() override;
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  Instant now() override { return steadyNow(); }
  Duration uptime() override { return uptimeNow(); }
  LocalTime localTime() override { return localTimeNow(); }
  std::string dateText(const LocalDate& date, DateForm form) override {
    return localDateText(date, form);
  }
  std::optional<LocalTime> timeInZone(const std::string& zone,
                                      std::chrono::sys_seconds at) override {
    return zones_.timeIn(zone, at);
  }
  void waitUntil(Instant deadline) override;
  void queueSound(int frequency, Duration length) override { speaker_->queue(frequency, length); }
  void silence() override { speaker_->silence(); }
  [[noreturn]] void exitProgram(int status) override;

 private:
  WindowMachine(TextConsole& console, const WindowOptions& options)
      : console_(console),
        glyphs_(options.glyphs),
        screensaver_(options.screensaver),
        holdsOffScreenSaver_(!options.isScreenSaver),
        windowKeysAreKeys_(options.isScreenSaver) {}
  bool start(const WindowOptions& options, std::string& error);
  bool openWindow(const WindowOptions& options, std::string& error);
  bool openSaverWindow(std::string& error);
  void present();
  // The icon for the window manager's task list and title bar.
  void setIcon(const Picture& icon);
  bool takePixels(const std::string& cannot, std::string& error);
  bool takeSurface();
  bool prepareStage();
  // The part of the window's pixels that lies on a screen, where drawing can be seen.
  PixelArea visibleArea(const SDL_Surface& surface);
  void drawCell(int row, int column, const Cell& cell);
  void presentScaled();
  int minuteOfDay();
  void setFullscreen(bool fullscreen);
  void holdScreenSaver(bool hold);
  void coverDisplay();
  bool handleEvent(const SDL_Event& event);             // true when a key arrived
  bool handleKeyPress(const SDL_KeyboardEvent& press);  // true when a key arrived
  void pushKey(std::string keyText);
  void requestClose();
  // Closes the window; safe to call more than once.
  void restore();

  TextConsole& console_;
  SDL_Window* window_ = nullptr;
  bool videoStarted_ = false;
  CellGlyphs glyphs_;
  const bool screensaver_;
  const bool holdsOffScreenSaver_;  // while it fills the screen
  // F11 and Alt+Enter reach the clock as any other key, and a click or the pointer moved as a
  // key: a screen saver ends on every key, every click and a hand on the mouse.
  const bool windowKeysAreKeys_;
  // Where the pointer first stood over the screen saver's window, and how far it may move from
  // there before that counts (a knock on the desk, or a mouse's jitter, moves it a pixel or two;
  // xscreensaver allows as much).
  struct Point {
    int x, y;
  };
  std::optional<Point> pointerAtStart_;
  static constexpr int pointerSlack = 10;
  // Where the window stood and how large it was before it went full screen, to go back to.
  struct Place {
    int x, y, width, height;
  };
  Place windowed_{};
  // Whether the window has stood on the screen as a window, so that a window manager knows where
  // to give it back.
  bool wasWindowed_ = true;
  ShownCells shown_;
  std::unique_ptr<SdlSpeaker> speaker_;
  // The window's own pixels, and where the picture lies in them. At a whole factor each changed
  // cell is drawn into `stage_` (one cell) and copied to its place; otherwise the cells are drawn
  // into `stage_` at the picture's own size (640x480), and the areas of the window that the
  // runs of changed cells reach are scaled from it and copied to their place.
  std::unique_ptr<WindowPixels> pixels_;
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  PixelArea visible_;
  int walkMinute_ = -1;  // the screensaver's, that `layout_` was made for
  PictureLayout layout_;
  std::vector<std::uint32_t> stagePixels_;
  SDL_Surface* stage_ = nullptr;
  std::optional<PictureScaler> scaler_;
  // The scaled pixels of one run of cells at a time, rows the picture's width apart.
  std::vector<std::uint32_t> scaledPixels_;
  SDL_Surface* scaled_ = nullptr;
  // The runs of cells drawn into a 640x480 stage since it was last scaled, in its pixels.
  std::vector<PixelArea> staged_;
  // The areas drawn since the last present, to send to the display and nothing more.
  std::vector<PixelArea> drawn_;
  bool mustRedrawAll_ = true;
  // The key last pressed, to tell a key held down from one pressed again.
  std::int32_t lastKeyDown_ = 0;
  // Alt+letter comes as a key press and then as the plain letter's text; the text is dropped.
  bool dropNextText_ = false;
  // Ending signals come to the wait as events of this type.
  std::uint32_t signalEventType_ = 0;
  SignalWatch signals_;
  LoadedZones zones_;  // the world clock's
};
