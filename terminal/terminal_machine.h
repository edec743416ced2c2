#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/sdl_speaker.h"
#include "host/standard_error.h"
#include "host/system_calls.h"
#include "host/system_clock.h"
#include "host/time_zone.h"
#include "services/machine.h"
#include "services/shown_cells.h"
#include "services/text_console.h"
#include "terminal/cell_look.h"
#include "terminal/cell_writer.h"
#include "terminal/key_decoder.h"

// Whether standard input and output are a terminal that can show the clock; when they are not,
// `why` says what is missing. The entry asks it to choose the back end, and the terminal's start
// asks again.
bool terminalUsable(std::string& why);

// Presents the console in a terminal through ncursesw and feeds it the terminal's keys. Signals
// and the terminal's end arrive through the same wait as keys, so nothing spins and the terminal
// is always given back.
class TerminalMachine : public Machine {
 public:
  // Takes over the terminal; on failure gives nothing and says why in `error`.
  static std::unique_ptr<TerminalMachine> open(TextConsole& console, std::string& error);

  // Ctrl+L paints the whole terminal again, as in most full-screen programs. A screen saver,
  // which any key ends, takes it as a key like every other, and so every byte the keyboard sends,
  // those the decoder makes no key of included, at once.
  void takeEveryByteAsAKey() { everyByteIsAKey_ = true; }
  ~TerminalMachine() override;
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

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
  explicit TerminalMachine(TextConsole& console) : console_(console) {}
  bool start(std::string& error);
  void present();
  // Draws the changed cells through the writer; false when one of them needs ncurses.
  bool presentDirectly();
  // Draws through the writer what of one console row must be drawn as it changes from `was` to
  // `now`, or (`repainted`) after ncurses drew it whole; false as above.
  bool drawRowDirectly(int row, const std::array<Cell, consoleColumns>& was,
                       const std::array<Cell, consoleColumns>& now, bool repainted);
  // After ncurses drew the whole face: the cells that bold ink beside them may have reached.
  void redrawMarkedNeighbours();
  // Where the cursor rests on a terminal that shows it: the face's top left cell.
  int cursorRestRow() const;
  void repaintAll();
  void handleResize();
  // True when a key arrived, or when Ctrl+L asked for the whole terminal to be painted again:
  // either way the face is shown again at once.
  bool readInput();
  void handleSignal();
  // Gives the terminal back as it was (its settings, the main screen, the cursor shown), keeping
  // ncurses' screen to take it again after a stop unless the clock ends (`forGood`).
  void giveBackTerminal(bool forGood);
  // Gives the terminal back, then stops as the signal would have stopped the clock.
  void stopFor(int signal);
  // Takes the terminal again once the clock is in the foreground, laid out for its size now and
  // painted whole by the next present. In the background the clock first stops, as the kernel
  // stops a process there that changes its terminal's settings; it stays without the terminal
  // when it goes on there, or when a signal waits to be read first.
  void takeTerminalBack();
  // Gives the terminal back as it was, then shows what standard error was given meanwhile
  // (unless the run ended as the user asked); safe to call more than once.
  void restore();

  TextConsole& console_;
  KeyDecoder decoder_;
  void* screen_ = nullptr;  // the ncurses SCREEN, kept opaque so only the .cpp sees curses
  // Whether the terminal is the clock's: false once given back for a stop, until taken again.
  bool held_ = false;
  // The terminal's settings before the clock took it (for a fault's handler too), and what
  // undoes the clock's screen. The user may change the settings while the clock is stopped by
  // SIGTSTP (stty): they are read again when it takes the terminal back.
  termios shellSettings_{};
  bool shellSettingsKnown_ = false;
  bool shellSettingsChanged_ = false;
  std::string undo_;
  // The signals the wait reads, while the clock runs.
  std::unique_ptr<SignalDescriptor> signals_;
  ShownCells shown_;
  CellWriter cellWriter_;
  // ncurses draws the whole screen after a repaint, the writer the updates in between.
  bool writerUsable_ = false;
  bool wholeRepaintDue_ = true;
  std::unique_ptr<SdlSpeaker> speaker_;
  // Held while the clock owns the terminal: nothing but the face reaches the screen, and what
  // standard error was given is shown once the terminal is back.
  std::unique_ptr<StandardErrorCapture> stderrCapture_;
  bool unicode_ = true;
  TerminalLooks looks_;
  // False on a terminal without colours, and when the user asked for none (NO_COLOR).
  bool colours_ = false;
  // A terminal that cannot hide its cursor (vt100): after each update it is put back on the
  // face's first cell, a blank, rather than left where the last change was written.
  bool cursorShows_ = false;
  LoadedZones zones_;  // the world clock's
  // The terminal's size as it says it is, which may be 0x0.
  int rows_ = 0;
  int columns_ = 0;
  bool tooSmall_ = false;
  // Where each console row stands on the terminal, -1 for a row a short terminal leaves out.
  std::array<int, consoleRows> screenRowOf_{};
  int left_ = 0;
  Instant escapeDeadline_{};
  bool everyByteIsAKey_ = false;
};
