#pragma once

// While one lives, standard error goes to /dev/null. The libraries below SDL and curses (ALSA,
// the display's) write their complaints straight to standard error, which is the clock's own
// screen; the clock says what went wrong itself, in one line, once they have been silenced.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};
