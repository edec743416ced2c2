#pragma once

// The clock's 80x30 grid as text a person can read in a diff, whether it was read from the
// in-memory console or from a terminal's pane, and the face fixtures in tests/data/faces.

#include <optional>
#include <string>

#include "services/text_console.h"

// What each cell of the grid shows, and in which colour.
struct Face {
  // 30 lines of 80 characters as they show, UTF-8, each ending in a line end.
  std::string characters;
  // 30 lines of one hex colour digit per cell, '.' for a blank cell (its colour cannot be seen)
  // and '?' for a colour the clock's palette does not have.
  std::string colours;

  // One row, 1 to 30, without its line end.
  std::string rowCharacters(int row) const;
  std::string rowColours(int row) const;
  // The face as a fixture in tests/data/faces holds it: the 30 lines of characters with their
  // trailing blanks dropped, a line "--- colours ---", then the 30 lines of colours.
  std::string text() const;
};

// The in-memory console's grid.
Face faceOf(const TextConsole& console);
// One row of it, 1 to 30.
std::string rowCharacters(const TextConsole& console, int row);
std::string rowColours(const TextConsole& console, int row);

// A block of cells as text, '#' for a full block, so expected drawings can be written by hand.
std::string cellsDrawn(const TextConsole& console, int top, int left, int rows, int columns);

// The rows where two face texts (as Face::text or PaneScreen::faceText give them) differ, each
// shown as it reads, for the message of a failed check; empty when they are equal.
std::string faceDifferences(const std::string& expected, const std::string& actual);

// A face text with one row replaced: its characters (trailing blanks dropped) and the colours of
// all 80 cells.
std::string withRow(const std::string& face, int row, const std::string& characters,
                    const std::string& colours);

// `count` copies of one character, written as UTF-8, for a row written by hand.
std::string copies(const std::string& character, int count);

// A face text as a terminal without colours shows it: every cell that is not blank in the
// terminal's own colour, which face texts write as '?'.
std::string withoutColours(const std::string& face);

// The time the Time line shows, "HH:MM:SS", when row 1 is exactly a Time line: "Time: " in
// yellow from column 2, the time in light green from column 8, nothing else; empty otherwise.
std::string timeLineOf(const Face& face);
std::string timeLineOf(const TextConsole& console);
// The same time as seconds since midnight.
std::optional<int> timeLineSeconds(const Face& face);

// A face fixture by its name, "100709" for tests/data/faces/100709.txt.
std::string goldenFace(const std::string& name);

// Reads a file from tests/data.
std::string readTestData(const std::string& name);

// A face text (as a fixture holds it) written back into a console, each cell in its colour; a
// blank cell, whose colour cannot be seen, takes colour 7.
TextConsole consoleOfFace(const std::string& faceText);
