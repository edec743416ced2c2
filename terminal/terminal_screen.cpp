#include "terminal/terminal_machine.h"

// The terminal back end's drawing: where the console's rows stand on the terminal, the whole
// repaint through ncurses, and the updates between repaints through the cell writer.

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal/face_fit.h"
#include "terminal/screen_refusal.h"

namespace {
// Draws one cell through ncurses, as the writer would.
void drawWithCurses(int row, int column, const CellLook& look) {
  const attr_t attributes = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
  if (look.lineDrawing) {
    mvaddch(row, column,
            static_cast<chtype>(static_cast<unsigned char>(look.character)) | A_ALTCHARSET |
                attributes | static_cast<chtype>(COLOR_PAIR(look.pair)));
    return;
  }
  const wchar_t text[2] = {look.character, L'\0'};
  cchar_t shape{};
  setcchar(&shape, text, attributes, look.pair, nullptr);
  mvadd_wch(row, column, &shape);
}
}  // namespace

void TerminalMachine::handleResize() {
  winsize size{};
  const bool sized = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
  if (sized && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  // A terminal that says it has no rows or columns (stty rows 0 cols 0) is that small: curses
  // would keep the terminal type's usual 80x24 instead.
  rows_ = sized && size.ws_row == 0 ? 0 : LINES;
  columns_ = sized && size.ws_col == 0 ? 0 : COLS;
  const std::vector<int> shownRows =
      columns_ >= consoleColumns ? shownConsoleRows(rows_) : std::vector<int>();
  tooSmall_ = shownRows.empty();
  // The whole face is centred; a shorter one fills the terminal from the top.
  const int top = (LINES - static_cast<int>(shownRows.size())) / 2;
  screenRowOf_.fill(-1);
  for (std::size_t index = 0; index < shownRows.size(); ++index) {
    screenRowOf_[static_cast<std::size_t>(shownRows[index] - 1)] = top + static_cast<int>(index);
  }
  left_ = tooSmall_ ? 0 : (COLS - consoleColumns) / 2;
  cellWriter_.setScreenSize(LINES, COLS);
  repaintAll();
}

void TerminalMachine::repaintAll() {
  // Another program may have left the terminal reversed or in colour (ncurses clears the screen
  // in the attributes it believes are set), so they go off whoever wrote last.
  cellWriter_.handBack(true);
  wholeRepaintDue_ = true;
  erase();
  clearok(curscr, TRUE);
  shown_.forget();
  if (tooSmall_) {
    const std::vector<std::string> lines = tooSmallMessage(columns_, rows_, COLS);
    attrset(colours_ ? COLOR_PAIR(16) : A_NORMAL);
    int row = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (const std::string& line : lines) {
      if (row >= LINES) {
        break;
      }
      const int length = static_cast<int>(line.size());
      const int column = length < COLS ? (COLS - length) / 2 : 0;
      mvaddnstr(row++, column, line.c_str(), COLS - column);
    }
    refresh();
  }
}

void TerminalMachine::present() {
  if (tooSmall_ || screen_ == nullptr) {
    return;
  }
  // ncurses paints the whole screen after a repaint; the updates in between are the writer's.
  if (!wholeRepaintDue_ && writerUsable_) {
    if (presentDirectly()) {
      return;
    }
    cellWriter_.handBack();
    shown_.forget();
    clearok(curscr, TRUE);
  }
  const bool changed = shown_.drawChanged(console_, [&](int row, int column, const Cell& cell) {
    const int screenRow = screenRowOf_[static_cast<std::size_t>(row - 1)];
    if (screenRow < 0) {
      return;  // a row that nothing writes, left out of a short terminal
    }
    drawWithCurses(screenRow, left_ + column - 1, lookOf(cell, looks_));
  });
  if (changed) {
    if (cursorShows_) {
      move(cursorRestRow(), left_);
    }
    refresh();
    if (writerUsable_) {
      redrawMarkedNeighbours();
    }
  }
  wholeRepaintDue_ = false;
}

bool TerminalMachine::presentDirectly() {
  bool written = true;
  shown_.drawChangedRows(console_, [&](int row, const std::array<Cell, consoleColumns>& was,
                                       const std::array<Cell, consoleColumns>& now) {
    written = drawRowDirectly(row, was, now, false) && written;
  });
  if (cursorShows_) {
    cellWriter_.parkCursor(cursorRestRow(), left_);
  }
  cellWriter_.flush();
  return written;
}

int TerminalMachine::cursorRestRow() const { return std::max(screenRowOf_[0], 0); }

bool TerminalMachine::drawRowDirectly(int row, const std::array<Cell, consoleColumns>& was,
                                      const std::array<Cell, consoleColumns>& now, bool repainted) {
  const int screenRow = screenRowOf_[static_cast<std::size_t>(row - 1)];
  if (screenRow < 0) {
    return true;  // left out, as above
  }
  bool written = true;
  if (!boldShows(looks_)) {
    // No cell's ink reaches past it: the changed cells alone.
    for (std::size_t column = 0; column < consoleColumns && !repainted; ++column) {
      if (was[column] != now[column]) {
        written = cellWriter_.put(screenRow, left_ + static_cast<int>(column),
                                  lookOf(now[column], looks_)) &&
                  written;
      }
    }
    return written;
  }
  LookRow wasLooks;
  LookRow nowLooks;
  for (std::size_t column = 0; column < consoleColumns; ++column) {
    wasLooks[column] = lookOf(was[column], looks_);
    nowLooks[column] = lookOf(now[column], looks_);
  }
  forEachStroke(wasLooks, nowLooks, repainted, [&](int column, bool ownStroke) {
    const auto index = static_cast<std::size_t>(column);
    const bool put = cellWriter_.put(screenRow, left_ + column, nowLooks[index], ownStroke);
    // A neighbour drawn again only for the ink beside it may stay as it is.
    written = (put || was[index] == now[index]) && written;
  });
  return written;
}

void TerminalMachine::redrawMarkedNeighbours() {
  for (int row = 1; row <= consoleRows; ++row) {
    drawRowDirectly(row, console_.rowAt(row), console_.rowAt(row), true);
  }
  if (cursorShows_) {
    cellWriter_.parkCursor(cursorRestRow(), left_);
  }
  cellWriter_.flush();
}
