#include "picture/console_picture.h"

#include <algorithm>

void renderCell(const Cell& cell, const Palette& palette, const CellGlyphs& glyphs, int scale,
                std::span<std::uint32_t> target, std::size_t stride) {
  const CellGlyph& glyph = glyphs[cell.code];
  const std::uint32_t ink = palette[cell.colour & 15u];
  const std::uint32_t paper = palette[0];
  const auto side = static_cast<std::size_t>(scale);
  const std::size_t lineLength = cellWidth * side;
  for (std::size_t row = 0; row < cellHeight; ++row) {
    // One line of the row at full width, then its copies below it.
    const std::uint8_t bits = glyph[row];
    std::uint32_t* const line = target.data() + row * side * stride;
    for (std::size_t x = 0; x < cellWidth; ++x) {
      std::fill_n(line + x * side, side, (bits & (0x80u >> x)) != 0 ? ink : paper);
    }
    for (std::size_t copy = 1; copy < side; ++copy) {
      std::copy_n(line, lineLength, line + copy * stride);
    }
  }
}

Picture renderConsole(const TextConsole& console, const Palette& palette, const CellGlyphs& glyphs,
                      int scale) {
  Picture picture;
  picture.width = pictureWidth * scale;
  picture.height = pictureHeight * scale;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                        static_cast<std::size_t>(picture.height));
  const auto stride = static_cast<std::size_t>(picture.width);
  const auto cellSpanX = static_cast<std::size_t>(cellWidth * scale);
  const auto cellSpanY = static_cast<std::size_t>(cellHeight * scale);
  for (int row = 1; row <= consoleRows; ++row) {
    for (int column = 1; column <= consoleColumns; ++column) {
      const std::size_t corner = static_cast<std::size_t>(row - 1) * cellSpanY * stride +
                                 static_cast<std::size_t>(column - 1) * cellSpanX;
      renderCell(console.cellAt(row, column), palette, glyphs, scale,
                 std::span(picture.pixels).subspan(corner), stride);
    }
  }
  return picture;
}
