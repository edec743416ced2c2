#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/key_decoder.h"
#include "platform/machine.h"
#include "platform/sdl_speaker.h"
#include "platform/text_console.h"

// Presents the console in a terminal through ncursesw and feeds it the terminal's keys. Signals
// and the terminal's end arrive through the same wait as keys, so nothing spins and the terminal
// is always given back.
class TerminalMachine : public Machine {
 public:
  // Takes over the terminal; on failure gives nothing and says why in `error`.
  static std::unique_ptr<TerminalMachine> open(TextConsole& console, bool muted,
                                               std::string& error);
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  Instant now() override;
  Duration sinceLocalMidnight() override;
  void waitUntil(Instant deadline) override;
  void queueSound(int frequency, Duration length) override;
  void silence() override;
  [[noreturn]] void exitProgram(int status) override;

 private:
  explicit TerminalMachine(TextConsole& console) : console_(console) {}
  bool start(bool muted, std::string& error);
  void present();
  void repaintAll();
  void handleResize();
  bool readInput();  // true when a key arrived
  void handleSignal();
  void restore();
  static void emergencyRestore();

  TextConsole& console_;
  std::unique_ptr<SdlSpeaker> speaker_;
  KeyDecoder decoder_;
  void* screen_ = nullptr;  // the ncurses SCREEN, kept opaque so only the .cpp sees curses
  int signalFd_ = -1;
  int savedStderr_ = -1;
  bool unicode_ = true;
  bool tooSmall_ = false;
  int top_ = 0;
  int left_ = 0;
  Instant escapeDeadline_{};
  std::array<std::array<Cell, consoleColumns>, consoleRows> shown_{};
  bool shownValid_ = false;
};
