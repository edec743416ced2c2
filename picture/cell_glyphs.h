#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "picture/psf_font.h"

// One 8x16 character cell: 16 rows, the leftmost pixel in the top bit of each.
inline constexpr int cellWidth = 8;
inline constexpr int cellHeight = 16;
using CellGlyph = std::array<std::uint8_t, cellHeight>;

using CellGlyphs = std::array<CellGlyph, 256>;

// The shape of every code page 437 code in an 8x16 font (or with no font at all). The full block
// and the single box-drawing lines are always drawn here, whatever the font: the face is built of
// them, and only these shapes meet their neighbours without a seam. Any other character the font
// lacks shows as its replacement mark or a blank.
CellGlyphs cp437CellGlyphs(const PsfFont* font);

// The code page glyphs of a console font file (PSF 1 or 2, plain or gzip), which must be 8x16;
// else nothing, and `error` says why in one line that names the file.
std::optional<CellGlyphs> loadCellGlyphs(const std::string& path, std::string& error);
