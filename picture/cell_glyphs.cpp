#include "picture/cell_glyphs.h"

#include <cstddef>
#include <optional>

#include "services/cp437.h"
#include "services/quoted.h"

namespace {
// The PC's own shapes of the characters the face is built of: lines through the cell's middle,
// two pixels wide upright and one high across, as in the VGA font, so a line runs unbroken from
// cell to cell and blocks touch at every edge.
// clang-format off
constexpr std::uint8_t upright = 0x18;
constexpr CellGlyph fullBlockShape = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// clang-format on
constexpr int acrossRow = 7;

CellGlyph boxGlyph(bool up, bool down, std::uint8_t across) {
  CellGlyph glyph{};
  for (int row = 0; row < cellHeight; ++row) {
    const bool line = row < acrossRow ? up : (row > acrossRow ? down : up || down);
    glyph[static_cast<std::size_t>(row)] = line ? upright : 0;
  }
  glyph[acrossRow] = static_cast<std::uint8_t>(glyph[acrossRow] | across);
  return glyph;
}

std::optional<CellGlyph> drawnByHand(std::uint8_t code) {
  constexpr std::uint8_t left = 0xF8;   // from the left edge to the upright line
  constexpr std::uint8_t right = 0x1F;  // from the upright line to the right edge
  switch (code) {
    case fullBlock:
      return fullBlockShape;
    case boxHorizontal:
      return boxGlyph(false, false, 0xFF);
    case boxVertical:
      return boxGlyph(true, true, 0);
    case boxTopLeft:
      return boxGlyph(false, true, right);
    case boxTopRight:
      return boxGlyph(false, true, left);
    case boxBottomLeft:
      return boxGlyph(true, false, right);
    case boxBottomRight:
      return boxGlyph(true, false, left);
    default:
      return std::nullopt;
  }
}

CellGlyph glyphRows(const PsfFont& font, std::size_t glyph) {
  CellGlyph rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    rows[row] = font.bitmaps[glyph * cellHeight + row];
  }
  return rows;
}
}  // namespace

CellGlyphs cp437CellGlyphs(const PsfFont* font) {
  CellGlyphs glyphs{};
  const bool usable = font != nullptr && font->width == cellWidth && font->height == cellHeight;
  std::optional<std::size_t> replacement;
  if (usable && font->hasUnicodeTable) {
    replacement = font->glyphFor(U'\uFFFD');
  }
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    const auto code8 = static_cast<std::uint8_t>(code);
    std::optional<std::size_t> glyph;
    if (usable) {
      // A font without a table is taken to be in the PC's own order.
      glyph = font->hasUnicodeTable ? font->glyphFor(cp437ToUnicode(code8)) : code;
    }
    // Code 0 and the blanks need no shape.
    if (code8 == 0 || code8 == ' ' || code8 == 255) {
      continue;
    }
    if (const std::optional<CellGlyph> drawn = drawnByHand(code8)) {
      glyphs[code] = *drawn;
    } else if (glyph && *glyph < font->glyphCount) {
      glyphs[code] = glyphRows(*font, *glyph);
    } else if (replacement) {
      glyphs[code] = glyphRows(*font, *replacement);
    }
  }
  return glyphs;
}

std::optional<CellGlyphs> loadCellGlyphs(const std::string& path, std::string& error) {
  const std::optional<PsfFont> font = loadPsfFontFile(path, error);
  if (!font) {
    return std::nullopt;
  }
  if (font->width != cellWidth || font->height != cellHeight) {
    error = quotedForMessage(path) + ": the glyphs are " + std::to_string(font->width) + "x" +
            std::to_string(font->height) + "; the clock's cells need an 8x16 font";
    return std::nullopt;
  }
  return cp437CellGlyphs(&*font);
}
