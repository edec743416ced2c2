// Writes picture/vga_glyphs.cpp, the built-in code page glyphs, from 8x16 console fonts of one
// design; each character comes from the first font that has it:
//   make_vga_glyphs Uni2-VGA16.psf.gz FullGreek-VGA16.psf.gz > picture/vga_glyphs.cpp
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "picture/cell_glyphs.h"
#include "picture/psf_font.h"
#include "services/cp437.h"

namespace {
// The pointers of codes 16 and 17, which none of the VGA fonts has: solid triangles, as the PC's
// own font draws them.
// clang-format off
constexpr CellGlyph pointerRight = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8,
                                    0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00};
constexpr CellGlyph pointerLeft  = {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E,
                                    0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00};
// clang-format on

std::optional<CellGlyph> glyphOf(const PsfFont& font, char32_t character) {
  const std::optional<std::size_t> glyph = font.glyphFor(character);
  if (!glyph || *glyph >= font.glyphCount) {
    return std::nullopt;
  }
  CellGlyph rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    rows[row] = font.bitmaps[*glyph * cellHeight + row];
  }
  return rows;
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_vga_glyphs FONT...\n");
    return 2;
  }
  std::vector<PsfFont> fonts;
  std::string names;
  for (int i = 1; i < argc; ++i) {
    std::string error;
    std::optional<PsfFont> font = loadPsfFontFile(argv[i], error);
    if (!font) {
      std::fprintf(stderr, "make_vga_glyphs: %s\n", error.c_str());
      return 1;
    }
    if (font->width != cellWidth || font->height != cellHeight || !font->hasUnicodeTable) {
      std::fprintf(stderr, "make_vga_glyphs: %s: not an 8x16 font with a Unicode table\n", argv[i]);
      return 1;
    }
    fonts.push_back(std::move(*font));
    names += (names.empty() ? "" : " and ") + baseName(argv[i]);
  }
  // The shapes the face is built of, and the blanks, are the renderer's own.
  const CellGlyphs drawn = cp437CellGlyphs(nullptr);
  CellGlyphs glyphs{};
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    const auto code8 = static_cast<std::uint8_t>(code);
    if (drawn[code] != CellGlyph{} || code8 == 0 || code8 == ' ' || code8 == 255) {
      glyphs[code] = drawn[code];
      continue;
    }
    std::optional<CellGlyph> glyph;
    if (code8 == 16 || code8 == 17) {
      glyph = code8 == 16 ? pointerRight : pointerLeft;
    }
    for (std::size_t font = 0; !glyph && font < fonts.size(); ++font) {
      glyph = glyphOf(fonts[font], cp437ToUnicode(code8));
    }
    if (!glyph) {
      std::fprintf(stderr, "make_vga_glyphs: no font has a glyph for code %zu\n", code);
      return 1;
    }
    glyphs[code] = *glyph;
  }
  std::printf(
      "// Made by tools/make_vga_glyphs.cpp from console-setup's fonts; do not edit.\n"
      "// %s\n"
      "#include \"picture/vga_glyphs.h\"\n\n"
      "namespace {\n"
      "// One glyph a line, in code page order: 16 rows, the leftmost pixel in the top bit.\n"
      "// clang-format off\n"
      "constexpr CellGlyphs glyphs = {{\n",
      names.c_str());
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    std::printf("    {");
    for (std::size_t row = 0; row < glyphs[code].size(); ++row) {
      std::printf("%s0x%02X", row == 0 ? "" : ",", glyphs[code][row]);
    }
    std::printf("},  // %zu\n", code);
  }
  std::printf(
      "}};\n"
      "// clang-format on\n"
      "}  // namespace\n\n"
      "const CellGlyphs& vgaGlyphs() { return glyphs; }\n");
  return 0;
}
