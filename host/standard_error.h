#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

// Standard error while the clock runs. The libraries below SDL and curses (ALSA, the display's)
// write their complaints straight to standard error, which in a terminal is the clock's own
// screen; a sanitizer writes its report there too.

// How much of standard error is kept: its first and its last lines, up to `part` bytes of each,
// and a line in between that says how much was left out. A line the same as one kept already is
// counted, not kept again, so a complaint repeated at every chime keeps nothing more; a line
// longer than a part keeps its end.
class KeptLines {
 public:
  static constexpr std::size_t defaultPart = 32 * 1024;

  explicit KeptLines(std::size_t part = defaultPart) : part_(part) {}
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

  // Takes what was written next. Its end counts as a line's end: it is taken when all is quiet.
  void add(std::string_view text);
  // The first lines, the line saying what was left out (when anything was), the last lines.
  std::string text() const;

 private:
  void keep(std::string_view line);
  void dropFirstOfTail();

  std::size_t part_;
  std::deque<std::string> head_;
  std::size_t headBytes_ = 0;
  bool headFull_ = false;
  std::deque<std::string> tail_;
  std::size_t tailBytes_ = 0;
  // The tail's first line has lost its start: it is not whole, and not among kept_.
  bool tailFrontCut_ = false;
  // Every line that head_ or tail_ holds whole; the views point into them, where a deque never
  // moves a line it keeps.
  std::unordered_set<std::string_view> kept_;
  std::size_t leftOutBytes_ = 0;
  std::size_t leftOutLines_ = 0;
  std::size_t repeatedLines_ = 0;
};

// While one lives, what is written to standard error is kept in a file of the process's own
// instead (openPrivateFile), so nothing lands on the face. When it ends, standard error is given
// back and what was kept is written to it: the owner ends it after giving the screen back, so a run
// that ends with an error or a signal shows what went wrong on the user's own screen; a fault's
// handler does the same before the fault ends the process. There is one at a time. Libraries
// write to the file straight, so what it keeps is bounded afterwards: by the owner when all is
// quiet (after a tone, say), and once more at the end.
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

  // Bounds what is kept (KeptLines) to what has been written until now. Only while nothing else
  // writes to standard error: the file is written anew.
  void bound();

 private:
  // Hands what was written to the file since the last look to lines_.
  void takeNewText();

  int saved_ = -1;
  int kept_ = -1;
  bool dropped_ = false;
  KeptLines lines_;
  // How far the file has been handed to lines_: what follows is new.
  off_t taken_ = 0;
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
