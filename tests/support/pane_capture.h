#pragma once

// A terminal pane read back cell by cell with its colours, from the output of tmux's
// `capture-pane -p -e`, and the clock's grid cut out of it.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/face.h"

// One cell of the pane as the terminal shows it: a space on a colour, or reversed, as a full
// block of that colour, and a character of the line-drawing set as the Unicode line or corner
// it draws.
struct ScreenCell {
  std::string text = " ";  // one character, UTF-8
  // The foreground as a colour number of the clock's palette (0..15), or -1 for the terminal's
  // default colour or one outside that palette.
  int colour = -1;
};

// The pane's cells, row by row from the top, each row `columns` wide.
struct PaneScreen {
  int rows = 0;
  int columns = 0;
  std::vector<std::vector<ScreenCell>> cells;

  // The characters of one row (0 is the top row), trailing blanks kept.
  std::string line(int row) const;
  // Every row, each ending in a line end: the pane as a person sees it.
  std::string text() const;
  // The whole pane in the format of a face fixture, for the screens in tests/data/screens: the
  // characters of each row with their trailing blanks dropped, a line "--- colours ---", then
  // the colours of each row.
  std::string faceText() const;
};

// Reads the output of `capture-pane -p -e` into cells. Colours are mapped back from the
// terminal's numbering to the clock's (the terminal's red is the clock's 4, its blue the clock's
// 1), and a bright colour written as bold plus a dark colour counts as the bright one. tmux
// writes the cells of the line-drawing set between SO and SI.
PaneScreen parsePaneCapture(std::string_view captured, int columns, int rows);

// Cuts the grid out of a pane where the clock centres it: from row (rows - 30) / 2 and column
// (columns - 80) / 2. Cells beyond a smaller pane count as blank.
Face clockGrid(const PaneScreen& screen);

// Every cell of the pane outside the centred grid that is not blank, one line each; empty when
// nothing shows around the grid.
std::string markedOutsideGrid(const PaneScreen& screen);
