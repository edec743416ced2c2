#pragma once

#include <array>
#include <memory>
#include <string>

#include "host/quiet_stderr.h"
#include "host/system_machine.h"
#include "services/text_console.h"
#include "terminal/key_decoder.h"

// Presents the console in a terminal through ncursesw and feeds it the terminal's keys. Signals
// and the terminal's end arrive through the same wait as keys, so nothing spins and the terminal
// is always given back.
class TerminalMachine : public SystemMachine {
 public:
  // Takes over the terminal; on failure gives nothing and says why in `error`.
  static std::unique_ptr<TerminalMachine> open(TextConsole& console, bool muted,
                                               std::string& error);
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  void waitUntil(Instant deadline) override;
  [[noreturn]] void exitProgram(int status) override;

 private:
  explicit TerminalMachine(TextConsole& console) : console_(console) {}
  bool start(bool muted, std::string& error);
  void present();
  void repaintAll();
  void handleResize();
  bool readInput();  // true when a key arrived
  void handleSignal();
  void restore() override;

  TextConsole& console_;
  KeyDecoder decoder_;
  void* screen_ = nullptr;  // the ncurses SCREEN, kept opaque so only the .cpp sees curses
  int signalFd_ = -1;
  // Held while the clock owns the terminal: nothing but the face may reach the screen.
  std::unique_ptr<QuietStandardError> quietStderr_;
  bool unicode_ = true;
  bool tooSmall_ = false;
  int top_ = 0;
  int left_ = 0;
  Instant escapeDeadline_{};
};
