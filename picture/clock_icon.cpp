#include "picture/clock_icon.h"

#include <algorithm>

#include "picture/vga_glyphs.h"

Picture renderIcon(std::span<const std::string_view> rows, int colour, int size) {
  TextConsole console;
  console.setColour(colour);
  std::size_t columns = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    console.moveCursor(static_cast<int>(row) + 1, 1);
    console.writeText(rows[row]);
    columns = std::max(columns, rows[row].size());
  }
  const Picture face = renderConsole(console, vgaPalette, vgaGlyphs());
  const int glyphWidth = static_cast<int>(columns) * cellWidth;
  const int glyphHeight = static_cast<int>(rows.size()) * cellHeight;
  // As large as fits inside a margin of a sixteenth all round, with every cell a whole number of
  // pixels wide (and twice that high), so each block of the glyph stays crisp at every size.
  const int longest = std::max(glyphWidth, glyphHeight);
  const int cellsAlong = longest / cellWidth;
  const int drawnSide = std::max((size - 2 * (size / 16)) / cellsAlong, 1) * cellsAlong;
  const int drawnWidth = glyphWidth * drawnSide / longest;
  const int drawnHeight = glyphHeight * drawnSide / longest;
  const int left = (size - drawnWidth) / 2;
  const int top = (size - drawnHeight) / 2;
  Picture icon;
  icon.width = size;
  icon.height = size;
  icon.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  for (int y = 0; y < drawnHeight; ++y) {
    for (int x = 0; x < drawnWidth; ++x) {
      // Nearest neighbour.
      icon.pixels[static_cast<std::size_t>((top + y) * size + left + x)] =
          face.at(x * longest / drawnSide, y * longest / drawnSide);
    }
  }
  return icon;
}
