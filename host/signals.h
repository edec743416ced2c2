#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <initializer_list>
#include <string_view>

// What a signal means to the clock. Every signal the clock takes, but for the faults, is blocked
// in every thread from the start and read from a signalfd in the back end's wait, so it is
// handled between two passes and never in the middle of drawing.
enum class SignalMeaning {
  ends,     // the clock ends with status 128 + the signal, its screen given back
  resizes,  // the terminal changed size: the face is laid out again
  // Asked to stop (kill -TSTP, a supervisor; Ctrl+Z is an ordinary key to the clock): the
  // terminal is given back as it was, then the process stops as the signal's default would,
  // so that the shell that started it sees it stop.
  stops,
  // The clock was stopped and goes on, or is told so without a stop: its terminal may have been
  // changed and drawn over meanwhile, so the clock takes it again and paints it whole.
  resumes,
  ignored,  // never delivered: a write to a closed pipe fails with EPIPE instead
  // A fault (or one sent as if it were): it cannot wait for the next pass, nor be blocked when
  // the processor raises it. A handler gives the terminal back with only what is safe in a
  // handler, then the signal ends the clock as it would have: its status, its core dump.
  faults,
};

struct ClockSignal {
  int number;
  SignalMeaning meaning;
};

// The one list of the signals the clock takes: every one whose default would end it, the two a
// terminal sends on a resize and a continue, and the stop that comes from outside. The real-time
// signals, whose numbers are known only when the program runs, end it too. A window has no
// terminal to resize or draw over, so it takes only those that end or stop the clock; the others
// stay blocked there.
//
// SIGTTIN and SIGTTOU are left to the kernel's job control, which sends them to a process in the
// background that touches its terminal: blocked, they would let a clock in the background take
// the terminal from the shell. The clock in the background stops by them before it touches the
// terminal: at its start (ncurses' first change of the terminal's settings), and when it is
// continued there after a stop.
inline constexpr std::array<ClockSignal, 25> clockSignals = {{
    {SIGTERM, SignalMeaning::ends},     {SIGHUP, SignalMeaning::ends},
    {SIGINT, SignalMeaning::ends},      {SIGQUIT, SignalMeaning::ends},
    {SIGUSR1, SignalMeaning::ends},     {SIGUSR2, SignalMeaning::ends},
    {SIGALRM, SignalMeaning::ends},     {SIGVTALRM, SignalMeaning::ends},
    {SIGPROF, SignalMeaning::ends},     {SIGXCPU, SignalMeaning::ends},
    {SIGXFSZ, SignalMeaning::ends},     {SIGIO, SignalMeaning::ends},
    {SIGPWR, SignalMeaning::ends},      {SIGSTKFLT, SignalMeaning::ends},
    {SIGWINCH, SignalMeaning::resizes}, {SIGTSTP, SignalMeaning::stops},
    {SIGCONT, SignalMeaning::resumes},  {SIGPIPE, SignalMeaning::ignored},
    {SIGSEGV, SignalMeaning::faults},   {SIGBUS, SignalMeaning::faults},
    {SIGFPE, SignalMeaning::faults},    {SIGILL, SignalMeaning::faults},
    {SIGABRT, SignalMeaning::faults},   {SIGTRAP, SignalMeaning::faults},
    {SIGSYS, SignalMeaning::faults},
}};

// Run first, before any thread starts, so every thread inherits the mask: each signal the clock
// takes gets its default action back (a parent may have ignored one, a hangup under nohup, say)
// and is blocked; an ignored one is ignored; a fault gets the handler that gives the terminal
// back. A stop that the parent ignores stays ignored: it chose that the process is not stopped.
void takeOverSignals();

// A screensaver's hack ends with the process that started it, even when that one ends without
// stopping it first (as a daemon's helper may, stopped itself): its end sends an ending signal.
void endWithParent();

// Stops the process as the signal's default action does, so that its parent sees it stopped by
// that signal, and returns once it is continued: at once where the kernel drops the stop, as it
// does in a process group that no shell could continue. The SIGCONT that continued it is taken
// with it. Run on the thread that read the signal; the others keep it blocked.
void stopAsSignal(int number);

// The signals of the list with one of these meanings, for a back end's signalfd.
sigset_t signalsMeaning(std::initializer_list<SignalMeaning> meanings);

// What an arrived signal means; one the list does not name means nothing to the clock.
SignalMeaning meaningOf(int number);

// While the terminal is the clock's, a fault gives it back first: the settings it had before
// (for tcsetattr) and the bytes that undo what the clock set on it (leave the alternate screen,
// show the cursor, reset the colours) are kept ready here, where the handler needs nothing else.
// `undo` longer than the room kept for it is cut short.
void armFaultRestore(int terminal, const termios& before, std::string_view undo);
void disarmFaultRestore();

// While standard error is kept in the file `kept` (StandardErrorCapture), a fault gives it back
// too, after the terminal: the real standard error (`saved`) in its place again, and what was
// kept written to it, so that an assertion's message is not lost with the process.
void armFaultStandardError(int kept, int saved);
void disarmFaultStandardError();
