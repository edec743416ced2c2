#include "terminal/screen_refusal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

// term.h defines a macro for every terminal capability (lines, columns, bell ...): no name
// here may be one of them.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "services/quoted.h"

namespace {
// curses keeps a screen's rows and columns in a short.
constexpr int cursesSizeLimit = 32767;

// A size from LINES or COLUMNS, which curses takes over the terminal's own when it is a number
// above 0; 0 when the variable gives none.
int sizeFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return 0;
  }
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(value, &end, 10);
  if (*end != '\0' || number <= 0) {
    return 0;
  }
  return errno == ERANGE || number > INT_MAX ? INT_MAX : static_cast<int>(number);
}

// The size curses would take, with what set it; empty when curses can hold it.
std::string sizeTooLarge() {
  winsize size{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
  const int rowsVariable = sizeFromEnvironment("LINES");
  const int columnsVariable = sizeFromEnvironment("COLUMNS");
  const int rowCount = rowsVariable > 0 ? rowsVariable : size.ws_row;
  const int columnCount = columnsVariable > 0 ? columnsVariable : size.ws_col;
  if (rowCount <= cursesSizeLimit && columnCount <= cursesSizeLimit) {
    return {};
  }
  std::string source;
  if (rowCount > cursesSizeLimit && rowsVariable > 0) {
    source = " (from LINES)";
  } else if (columnCount > cursesSizeLimit && columnsVariable > 0) {
    source = " (from COLUMNS)";
  }
  return "cannot use a terminal of " + std::to_string(columnCount) + "x" +
         std::to_string(rowCount) + source + ": at most " + std::to_string(cursesSizeLimit) +
         " columns and rows";
}
}  // namespace

std::string whyCursesRefused(const char* term) {
  // Reading the terminal type's description takes a descriptor of its own.
  const int probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (probe < 0 && (errno == EMFILE || errno == ENFILE)) {
    return "out of file descriptors (the limit of open files is too low)";
  }
  if (probe >= 0) {
    close(probe);
  }
  if (std::string tooLarge = sizeTooLarge(); !tooLarge.empty()) {
    return tooLarge;
  }
  int found = 0;
  if (setupterm(term, STDOUT_FILENO, &found) == OK) {
    del_curterm(cur_term);
    return "cannot set up the terminal type " + quotedForMessage(term);
  }
  if (found == -1) {
    return "no terminal descriptions (terminfo) are installed";
  }
  return "unknown terminal type " + quotedForMessage(term) + " (TERM): no terminfo entry for it";
}
