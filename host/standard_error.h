#pragma once

// Standard error while the clock runs. The libraries below SDL and curses (ALSA, the display's)
// write their complaints straight to standard error, which in a terminal is the clock's own
// screen; a sanitizer writes its report there too.

// While one lives, what is written to standard error is kept in memory instead (a memfd), so
// nothing lands on the face and nothing is lost. When it ends, standard error is given back and
// what was kept is written to it: the owner ends it after giving the screen back, so a run that
// ends with an error or a signal shows what went wrong on the user's own screen; a fault's
// handler does the same before the fault ends the process. There is one at a time.
class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // What was kept, and whatever comes later, is dropped at the end: the run ends as the user
  // asked, and a library's complaint about a missing sound card must not print over the prompt.
  void drop() { dropped_ = true; }

  // Whether a capture keeps standard error now.
  static bool active();

 private:
  int saved_ = -1;
  int kept_ = -1;
  bool dropped_ = false;
};

// Writes out what the file holds from its start to standard error. Only read, write and lseek:
// safe in a signal handler.
void copyToStandardError(int file);

// While one lives, what is written to standard error is dropped, unless a capture keeps it: for
// the library calls that complain about what the clock says itself, in one line.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};
