#pragma once

#include <string>
#include <vector>

// How the face fits a terminal. A terminal of 30 rows or more shows all of the console's rows; a
// shorter one leaves out rows that nothing ever writes (but a fourth world clock's line, on row
// 27, left out from 24 rows down), so the whole face fits in 22 rows. A terminal smaller than
// that shows a message instead.

// The fewest terminal rows that still show every cell the clock ever draws.
inline constexpr int fewestFaceRows = 22;

// The console rows (1 to 30) that a terminal of `terminalRows` rows shows, top to bottom: all of
// them from 30 rows up, the face without its empty rows from 22 to 29, none below 22.
std::vector<int> shownConsoleRows(int terminalRows);

// The lines of the message that a terminal of `columns` by `rows`, too small for the face,
// shows: the size that works, the size found, and the way out. The first line comes in two where
// it is wider than the `width` it is drawn in (which may differ from the size found: a terminal
// that says it is 0x0 is drawn in as the terminal type's usual size).
std::vector<std::string> tooSmallMessage(int columns, int rows, int width);
