#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/cell_glyphs.h"
#include "services/text_console.h"

// The console as the PC showed it: 80x30 cells of 8x16 pixels, 640x480 in all.
inline constexpr int pictureWidth = consoleColumns * cellWidth;
inline constexpr int pictureHeight = consoleRows * cellHeight;

// Colours as 0xRRGGBB, one for each of the console's 16 colour numbers.
using Palette = std::array<std::uint32_t, 16>;

// The standard 16-colour palette: red, green and blue each at level 0, 21, 42 or 63 of 63
// (0x00, 0x55, 0xAA, 0xFF), with brown's green at 21 rather than 42.
inline constexpr Palette vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A picture of whole pixels, 0xRRGGBB each, row after row from the top left.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Draws one cell, each of its pixels a `scale` x `scale` square, into `target`, whose first
// element is the cell's top left pixel and whose rows are `stride` elements apart. The ink is
// the palette's colour of the cell, the rest the palette's colour 0 (the console has no
// background colour). The palette's values are written as they are, so a caller may pass
// colours already in its own pixel format.
void renderCell(const Cell& cell, const Palette& palette, const CellGlyphs& glyphs, int scale,
                std::span<std::uint32_t> target, std::size_t stride);

// The whole console as a picture of 640x480 pixels times `scale`.
Picture renderConsole(const TextConsole& console, const Palette& palette, const CellGlyphs& glyphs,
                      int scale = 1);
