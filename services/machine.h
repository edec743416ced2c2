#pragma once

#include <chrono>

// What the clock needs of the machine it runs on: a terminal, a window, or a test's timeline.
// Everything else of the platform is built on these few operations.
class Machine {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::nanoseconds;

  virtual ~Machine() = default;

  // A clock that never jumps; every wait and every sound length is measured on it.
  virtual Instant now() = 0;
  // The local wall-clock time as a span since local midnight; may jump when the system clock is
  // set. Rounded to the nearest second it reads as the local time of the nearest second: across
  // a change of the zone's offset it never gives a time the zone skips.
  virtual Duration sinceLocalMidnight() = 0;
  // Presents the console, then blocks until the deadline, a new key (pushed into the console),
  // or a resize of the screen, whichever comes first.
  virtual void waitUntil(Instant deadline) = 0;
  // Appends a square-wave tone to the sound queue; a frequency of 0 is a rest.
  virtual void queueSound(int frequency, Duration length) = 0;
  // Drops everything queued and stops the sound that plays.
  virtual void silence() = 0;
  // Gives the screen back as it was at start and ends the process.
  [[noreturn]] virtual void exitProgram(int status) = 0;
};
