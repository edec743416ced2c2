#pragma once

#include <array>
#include <cstdint>

#include "window/psf_font.h"

// One 8x16 character cell: 16 rows, the leftmost pixel in the top bit of each.
inline constexpr int cellWidth = 8;
inline constexpr int cellHeight = 16;
using CellGlyph = std::array<std::uint8_t, cellHeight>;

// The shape of every code page 437 code in an 8x16 font (or with no font at all). The full block
// and the single box-drawing lines are drawn by hand when the font lacks them, since the face is
// built of them; any other missing character shows as the font's replacement mark or a blank.
std::array<CellGlyph, 256> cp437CellGlyphs(const PsfFont* font);
