#pragma once

#include <signal.h>

#include <array>
#include <initializer_list>

// What a signal means to the clock. Every signal the clock takes is blocked in every thread from
// the start and read from a signalfd in the back end's wait, so it is handled between two passes
// and never in the middle of drawing.
enum class SignalMeaning {
  ends,     // the clock ends with status 128 + the signal, its screen given back
  resizes,  // the terminal changed size: the face is laid out again
  resumes,  // the clock was stopped and goes on: its screen may have been drawn over meanwhile
  ignored,  // never delivered: a write to a closed pipe fails with EPIPE instead
};

struct ClockSignal {
  int number;
  SignalMeaning meaning;
};

// The one list of the signals the clock takes. A window has no terminal to resize or draw over,
// so it takes only those that end the clock; the others stay blocked there.
inline constexpr std::array<ClockSignal, 7> clockSignals = {{
    {SIGTERM, SignalMeaning::ends},
    {SIGHUP, SignalMeaning::ends},
    {SIGINT, SignalMeaning::ends},
    {SIGQUIT, SignalMeaning::ends},
    {SIGWINCH, SignalMeaning::resizes},
    {SIGCONT, SignalMeaning::resumes},
    {SIGPIPE, SignalMeaning::ignored},
}};

// Run first, before any thread starts, so every thread inherits the mask: each signal the clock
// takes gets its default action back (a parent may have ignored one, a hangup under nohup, say)
// and is blocked; an ignored one is ignored.
void takeOverSignals();

// The signals of the list with one of these meanings, for a back end's signalfd.
sigset_t signalsMeaning(std::initializer_list<SignalMeaning> meanings);

// What an arrived signal means; one the list does not name means nothing to the clock.
SignalMeaning meaningOf(int number);
