#pragma once

#include <vector>

// Which of the console's 30 rows a terminal shows. A terminal of 30 rows or more shows them all;
// a shorter one leaves out rows that nothing ever writes, so the whole face fits in 22 rows.

// The fewest terminal rows that still show every cell the clock ever draws.
inline constexpr int fewestFaceRows = 22;

// The console rows (1 to 30) that a terminal of `terminalRows` rows shows, top to bottom: all of
// them from 30 rows up, the face without its empty rows from 22 to 29, none below 22.
std::vector<int> shownConsoleRows(int terminalRows);
