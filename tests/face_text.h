#pragma once

#include <string>

#include "services/text_console.h"

// The console as text a person can read in a diff: 30 lines of 80 characters as they show.
std::string faceCharacters(const TextConsole& console);
// The colour of each cell as a hex digit, '.' for a blank cell (its colour cannot be seen).
std::string faceColours(const TextConsole& console);
// One row of each, for checks of a single line.
std::string rowCharacters(const TextConsole& console, int row);
std::string rowColours(const TextConsole& console, int row);

// A block of cells as text, '#' for a full block, so expected drawings can be written by hand.
std::string cellsDrawn(const TextConsole& console, int top, int left, int rows, int columns);

// Reads a fixture from tests/data.
std::string readTestData(const std::string& name);
