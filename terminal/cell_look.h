#pragma once

// How the console's cells show on a terminal, chosen from what the terminal and the locale can
// show, and which cells of a changed row must be drawn so that none keeps ink of a neighbour.

#include <array>
#include <cstddef>

#include "services/text_console.h"

// What the terminal and the locale offer the face, read once when the terminal is set up.
struct TerminalLooks {
  bool unicode = true;  // the locale writes Unicode (UTF-8)
  // The colours the terminal shows, 0 without colours or when the user asked for none.
  int colours = 0;
  // The colour pairs of blocks drawn as their background could be made.
  bool backgroundPairs = false;
  bool reverseVideo = false;
  // Whether bold lights the colour of a reversed space too, as the bright half of 8 colours
  // needs. The Linux console brightens the foreground alone, after reversing: a reversed bold
  // space shows the dark half there, while its font's block fills the whole cell.
  bool boldLightsReverse = true;
  // The letters that draw the horizontal and vertical line and the top left, top right, bottom
  // left and bottom right corners in the terminal's line-drawing set, 0 where it lacks one.
  std::array<char, 6> lineLetters{};
};

// How one cell shows.
struct CellLook {
  // As the locale writes it; in the line-drawing set, the letter that draws it there.
  wchar_t character = L' ';
  bool lineDrawing = false;
  // The terminal's colour numbers, -1 without colours. A space shows only its background.
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  short pair = 0;  // the ncurses colour pair of the same colours
  bool operator==(const CellLook&) const = default;
};

using LookRow = std::array<CellLook, consoleColumns>;

CellLook lookOf(const Cell& cell, const TerminalLooks& looks);

// The colour pairs lookOf names, made in ncurses (after start_color).
void makeColourPairs(const TerminalLooks& looks);

// What this terminal offers, asked of ncurses once it is set up.
TerminalLooks terminalLooks(bool unicode, bool colours);

// Bold made by drawing a glyph twice, a pixel apart, puts ink into the right neighbour's cell,
// which stays there until that cell is drawn again after it.
bool inkMayReachRight(const CellLook& look);
// Whether any cell may look so on this terminal: only 8 colours make the bright half bold.
bool boldShows(const TerminalLooks& looks);

// One cell to draw: its column (0 for the first) and whether it must come in a stroke of its own
// (after something that is not a character), so that its background covers what the cell left of
// it put into it.
struct CellStroke {
  int column;
  bool ownStroke;
};

// The cells of a row to draw when it changes from `was` to `now`, left to right: those that
// changed, and the right neighbours that ink of a bold cell drawn now or before may have reached,
// each after the cell that marked it. After ncurses has drawn the whole row itself (`repainted`,
// `was` then counts for nothing), only those neighbours. A terminal without bold glyphs gets just
// the changed cells.
template <typename DrawCell>
void forEachStroke(const LookRow& was, const LookRow& now, bool repainted, DrawCell drawCell) {
  // A full block of the same look covers its cell with the ink of the one before it.
  const auto coveredBy = [&](std::size_t cell, std::size_t left) {
    return now[cell] == now[left] && now[cell].character == L'\u2588';
  };
  bool neighbourDue = false;
  std::size_t lastDrawn = consoleColumns;
  for (std::size_t column = 0; column < consoleColumns; ++column) {
    const bool changed = !repainted && was[column] != now[column];
    const bool drawn = changed || neighbourDue;
    if (drawn) {
      const bool ownStroke = column > 0 && lastDrawn == column - 1 &&
                             inkMayReachRight(now[column - 1]) && !coveredBy(column, column - 1);
      drawCell(static_cast<int>(column), ownStroke);
      lastDrawn = column;
    }
    neighbourDue = (drawn || repainted) && column + 1 < consoleColumns &&
                   ((inkMayReachRight(now[column]) && !coveredBy(column + 1, column)) ||
                    (changed && inkMayReachRight(was[column])));
  }
}
