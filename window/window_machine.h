#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/sdl_speaker.h"
#include "host/shown_cells.h"
#include "host/system_clock.h"
#include "services/machine.h"
#include "services/text_console.h"
#include "picture/cell_glyphs.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// Presents the console in a desktop window through SDL2: the 640x480 picture of the 80x30 cells,
// scaled to the window with its shape kept. Keys, the window's close button and signals all
// arrive through the one wait, so an idle clock sleeps between seconds.
class WindowMachine : public Machine {
 public:
  // Opens the window; on failure gives nothing and says why in `error`. A missing console font
  // is not a failure: `warning` then says what will not show.
  static std::unique_ptr<WindowMachine> open(TextConsole& console, bool muted, std::string& error,
                                             std::string& warning);
  ~WindowMachine() override;
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  Instant now() override { return steadyNow(); }
  Duration sinceLocalMidnight() override { return localTimeSinceMidnight(); }
  void waitUntil(Instant deadline) override;
  void queueSound(int frequency, Duration length) override { speaker_->queue(frequency, length); }
  void silence() override { speaker_->silence(); }
  [[noreturn]] void exitProgram(int status) override;

 private:
  explicit WindowMachine(TextConsole& console) : console_(console) {}
  bool start(bool muted, std::string& error, std::string& warning);
  void loadGlyphs(std::string& warning);
  void present();
  void drawCell(int row, int column, const Cell& cell);
  bool handleEvent(const SDL_Event& event);  // true when a key arrived
  void pushKey(std::string keyText);
  void watchSignals();
  // Closes the window; safe to call more than once.
  void restore();

  TextConsole& console_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoStarted_ = false;
  std::array<CellGlyph, 256> glyphs_{};
  ShownCells shown_;
  std::unique_ptr<SdlSpeaker> speaker_;
  bool mustPresent_ = true;
  // Alt+letter comes as a key press and then as the plain letter's text; the text is dropped.
  bool dropNextText_ = false;
  std::uint32_t signalEventType_ = 0;
  int signalFd_ = -1;
  int stopFd_ = -1;
  std::thread signalThread_;
};
