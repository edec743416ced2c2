#include "terminal/terminal_machine.h"

// The terminal back end's start and end, and the terminal given back for a stop and taken
// again after it.

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/signals.h"
#include "services/fatal.h"
#include "terminal/screen_refusal.h"

namespace {
SCREEN* asScreen(void* screen) { return static_cast<SCREEN*>(screen); }

// A terminal capability's sequence without its padding ("$<2>"), which only curses' own output
// turns into delays; empty when the terminal type lacks it.
std::string capabilityText(const char* name) {
  const char* sequence = tigetstr(name);
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  std::string text;
  for (const char* at = sequence; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = std::strchr(at, '>');
      if (end != nullptr) {
        at = end;
        continue;
      }
    }
    text += *at;
  }
  return text;
}

// What endwin would undo, ready for a fault: the colours reset, the cursor shown, the alternate
// screen left. A CAN first cancels whatever escape sequence the fault cut short.
std::string undoSequence() {
  std::string undo = "\x18";
  for (const char* name : {"sgr0", "op", "cnorm", "rmcup"}) {
    undo += capabilityText(name);
  }
  return undo;
}

// NO_COLOR set and not empty asks every program for a face without colour.
bool coloursRefused() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && *noColour != '\0';
}

// Stands in for SIGTSTP's action while ncurses makes its screen, never run: the signal is
// blocked.
void heldStop(int /*signal*/) {}

// Whether the clock's process group has the terminal; when that cannot be told, as if it had.
bool inForeground() {
  const pid_t foreground = tcgetpgrp(STDOUT_FILENO);
  return foreground < 0 || foreground == getpgrp();
}
}  // namespace

bool terminalUsable(std::string& why) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    why = "standard input and output must be a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    why = "this terminal cannot show the clock (TERM is unset or dumb)";
    return false;
  }
  return true;
}

std::unique_ptr<TerminalMachine> TerminalMachine::open(TextConsole& console, std::string& error) {
  std::unique_ptr<TerminalMachine> machine(new TerminalMachine(console));
  if (!machine->start(error)) {
    return nullptr;
  }
  return machine;
}

bool TerminalMachine::start(std::string& error) {
  if (!terminalUsable(error)) {
    return false;
  }
  std::setlocale(LC_ALL, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  stderrCapture_ = std::make_unique<StandardErrorCapture>();
  // Never muted here: --mute silences the chime and the tones where they are played, and an alarm
  // that was asked for sounds all the same.
  speaker_ = std::make_unique<SdlSpeaker>(false);

  shellSettingsKnown_ = tcgetattr(STDOUT_FILENO, &shellSettings_) == 0;
  // ncurses takes over SIGTSTP only where it finds the default action, and then swaps its
  // handler out and back around every update. Keys arrive raw, so Ctrl+Z is a key; a SIGTSTP
  // from outside is read in the wait like the other signals. Another action while the screen is
  // made leaves the signal to the clock; a handler, where ignoring it would drop one that waits.
  struct sigaction holdStop {};
  struct sigaction previousStop {};
  holdStop.sa_handler = heldStop;
  sigemptyset(&holdStop.sa_mask);
  sigaction(SIGTSTP, &holdStop, &previousStop);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  sigaction(SIGTSTP, &previousStop, nullptr);
  if (screen == nullptr) {
    // Asked while everything this start holds is still held.
    error = whyCursesRefused(std::getenv("TERM"));
    restore();
    return false;
  }
  screen_ = screen;
  held_ = true;
  setEmergencyRestore([this] { restore(); });
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // keys are read here, never by curses
  cursorShows_ = curs_set(0) == ERR;
  leaveok(stdscr, cursorShows_ ? FALSE : TRUE);
  colours_ = has_colors() && !coloursRefused();
  if (colours_) {
    start_color();
    // With the terminal's own colours as "normal", the reset that ncurses sends after each
    // update no longer sets white on black, which the next update overrides anyway. Every cell
    // still asks for the colour behind it: black, or a block's own.
    use_default_colors();
  }
  looks_ = terminalLooks(unicode_, colours_);
  if (colours_) {
    makeColourPairs(looks_);
    bkgdset(COLOR_PAIR(1));
  }
  undo_ = undoSequence();
  if (shellSettingsKnown_) {
    armFaultRestore(STDOUT_FILENO, shellSettings_, undo_);
  }
  // ncurses sends its output at each cursor move until it has once given the terminal back
  // (endwin) and taken it again. No round trip is made for that: it would leave the alternate
  // screen and enter it again, flashing the shell's screen and the cursor. What ncurses draws
  // (the whole face after a start, a resize, a continue) may come in pieces until the first stop;
  // the updates between are the writer's, one write each.
  writerUsable_ = cellWriter_.start(colours_ ? COLORS : 0, STDOUT_FILENO);

  const sigset_t signals = signalsMeaning(
      {SignalMeaning::ends, SignalMeaning::resizes, SignalMeaning::stops, SignalMeaning::resumes});
  signals_ = std::make_unique<SignalDescriptor>();
  if (!signals_->open(signals)) {
    // Every one of these signals is blocked for the wait to read: without the descriptor the
    // clock could neither be ended nor follow a resize.
    error = errno == EMFILE || errno == ENFILE
                ? std::string("out of file descriptors (the limit of open files is too low)")
                : "cannot watch for signals: " + std::string(std::strerror(errno));
    restore();
    return false;
  }
  handleResize();
  return true;
}

TerminalMachine::~TerminalMachine() { restore(); }

void TerminalMachine::giveBackTerminal(bool forGood) {
  disarmFaultRestore();
  // ncurses has not seen the writer's cursor: from an unknown place to the last line, where
  // ncurses leaves the cursor when it ends.
  cellWriter_.handBack();
  mvcur(-1, -1, LINES - 1, 0);
  std::fflush(stdout);  // mvcur writes through standard output, not through ncurses' buffer
  // endwin shows the cursor too, and hides it again when ncurses next draws.
  if (forGood) {
    curs_set(1);
  }
  endwin();
  std::fflush(stdout);
  held_ = false;
}

void TerminalMachine::stopFor(int signal) {
  if (held_) {
    giveBackTerminal(false);
    shellSettingsChanged_ = true;
  }
  stopAsSignal(signal);
}

void TerminalMachine::takeTerminalBack() {
  // A signal that waits is read first: one that ends the clock (a shell's kill, with the
  // continue that may come with it) ends it without touching a terminal that is not its own.
  const auto signalWaits = [this] { return signals_->waiting(); };
  if (signalWaits()) {
    return;
  }
  if (!inForeground()) {
    stopAsSignal(SIGTTOU);
    if (!inForeground() || signalWaits()) {
      return;
    }
  }
  if (shellSettingsChanged_) {
    def_shell_mode();
    shellSettingsKnown_ = tcgetattr(STDOUT_FILENO, &shellSettings_) == 0;
    shellSettingsChanged_ = false;
  }
  if (shellSettingsKnown_) {
    armFaultRestore(STDOUT_FILENO, shellSettings_, undo_);
  }
  held_ = true;
  // The terminal may have changed its size meanwhile. ncurses' next update, the whole face, sets
  // the clock's settings again, enters the alternate screen and hides the cursor.
  handleResize();
}

void TerminalMachine::restore() {
  disarmFaultRestore();
  if (screen_ != nullptr) {
    if (held_) {
      giveBackTerminal(true);
    }
    delscreen(asScreen(screen_));
    screen_ = nullptr;
    std::fflush(stdout);
  }
  stderrCapture_.reset();
  signals_.reset();
  setEmergencyRestore(nullptr);
}

void TerminalMachine::exitProgram(int status) {
  // The ordinary end, by Y: nothing a library said on the way (about a missing sound card, say)
  // prints over the user's prompt.
  if (status == 0 && stderrCapture_) {
    stderrCapture_->drop();
  }
  speaker_.reset();
  restore();
  exitProcess(status);
}
