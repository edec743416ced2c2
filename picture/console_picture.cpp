#include "picture/console_picture.h"

void renderCell(const Cell& cell, const Palette& palette, const CellGlyphs& glyphs, int scale,
                std::span<std::uint32_t> target, std::size_t stride) {
  const CellGlyph& glyph = glyphs[cell.code];
  const std::uint32_t ink = palette[cell.colour & 15u];
  const std::uint32_t paper = palette[0];
  const auto side = static_cast<std::size_t>(scale);
  for (std::size_t y = 0; y < cellHeight * side; ++y) {
    const std::uint8_t bits = glyph[y / side];
    std::uint32_t* line = target.data() + y * stride;
    for (std::size_t x = 0; x < cellWidth * side; ++x) {
      line[x] = (bits & (0x80u >> (x / side))) != 0 ? ink : paper;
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
