#pragma once

#include <array>
#include <string_view>

#include "services/cp437.h"
#include "services/text_console.h"

// A big character: 7 rows of one width, made only of full blocks and blanks. Rows keep their
// trailing blanks: a blank paints its cell black, which is how a glyph erases the one before.
struct BigGlyph {
  std::array<std::string_view, 7> rows;
};

// Looks a glyph up by its key; nullptr when no glyph has that key.
const BigGlyph* findDigitGlyph(std::string_view key);  // "0" to "9"
const BigGlyph* findHourGlyph(int value);              // 0 to 12
const BigGlyph* findLetterGlyph(char letter);          // 'A', 'P', 'M'

// The two full blocks written on two rows to form each big colon.
inline constexpr std::array<char, 2> colonBlocks = {charOf(fullBlock), charOf(fullBlock)};
inline constexpr std::string_view ColonMark{colonBlocks.data(), colonBlocks.size()};

// Draws a glyph with its top-left cell at (top, left) in the current colour.
void drawGlyph(TextConsole& console, const BigGlyph& glyph, int top, int left);
