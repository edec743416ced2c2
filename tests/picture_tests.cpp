#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "services/cp437.h"
#include "tests/face_text.h"

namespace {
// A golden face (its characters, then its colour digits) written back into a console.
TextConsole goldenConsole(const std::string& name) {
  const std::string text = readTestData("faces/" + name);
  std::istringstream in(text);
  std::vector<std::string> characterRows;
  std::vector<std::string> colourRows;
  std::string line;
  bool colours = false;
  while (std::getline(in, line)) {
    if (line == "--- colours ---") {
      colours = true;
    } else {
      (colours ? colourRows : characterRows).push_back(line);
    }
  }
  TextConsole console;
  for (int row = 1; row <= consoleRows; ++row) {
    const std::string& characters = characterRows.at(static_cast<std::size_t>(row - 1));
    const std::string& digits = colourRows.at(static_cast<std::size_t>(row - 1));
    std::size_t at = 0;
    for (int column = 1; column <= consoleColumns && at < characters.size(); ++column) {
      // One UTF-8 character: its lead byte says how many follow.
      const auto lead = static_cast<unsigned char>(characters[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t character = lead < 0x80 ? lead : lead & (0x3Fu >> length);
      for (std::size_t i = 1; i < length; ++i) {
        character = character << 6 | (static_cast<unsigned char>(characters[at + i]) & 0x3Fu);
      }
      at += length;
      const char digit = digits.at(static_cast<std::size_t>(column - 1));
      console.moveCursor(row, column);
      console.setColour(digit == '.' ? 7 : std::stoi(std::string(1, digit), nullptr, 16));
      console.writeText(charText(unicodeToCp437(character).value_or(' ')));
    }
  }
  return console;
}

struct CellCase {
  const char* label;
  int row;
  int column;
  std::uint32_t ink;
  // The cell's 16 rows of 8 pixels: '#' ink, '.' black.
  std::vector<std::string> pixels;
};

const std::vector<std::string> fullCell(16, "########");
const std::vector<std::string> blankCell(16, "........");
}  // namespace

// The picture of a golden face at 17:45:37, cell by cell: letters in the VGA shapes, the frame's
// lines meeting the cell edges, the bar's blocks filling their cells, each in its colour.
TEST(ConsolePicture, ChosenCellsOfAGoldenFaceArePixelExactAtOneAndTwoTimes) {
  const TextConsole console = goldenConsole("174537.txt");
  const std::vector<CellCase> cases = {
      {"T of the Time line, yellow",
       1,
       2,
       0xFFFF55,
       {"........", "........", ".######.", ".######.", ".#.##.#.", "...##...", "...##...",
        "...##...", "...##...", "...##...", "...##...", "..####..", "........", "........",
        "........", "........"}},
      {"a of Please, blue",
       5,
       25,
       0x0000AA,
       {"........", "........", "........", "........", "........", ".####...", "....##..",
        ".#####..", "##..##..", "##..##..", "##..##..", ".###.##.", "........", "........",
        "........", "........"}},
      {"top left corner of the strip's frame, green",
       6,
       1,
       0x00AA00,
       {"........", "........", "........", "........", "........", "........", "........",
        "...#####", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
        "...##...", "...##..."}},
      {"line across the frame, green",
       6,
       40,
       0x00AA00,
       {"........", "........", "........", "........", "........", "........", "........",
        "########", "........", "........", "........", "........", "........", "........",
        "........", "........"}},
      {"upright line of the frame, green", 7, 80, 0x00AA00,
       std::vector<std::string>(16, "...##...")},
      {"a block of the seconds bar, red", 7, 20, 0xAA0000, fullCell},
      {"the strip past the bar, brown", 7, 70, 0xAA5500, fullCell},
      {"top left block of the hour 5, light cyan", 10, 10, 0x55FFFF, fullCell},
      {"inside the 5, black", 11, 15, 0, blankCell},
  };
  for (const int scale : {1, 2}) {
    const Picture picture = renderConsole(console, vgaPalette, vgaGlyphs(), scale);
    ASSERT_EQ(picture.width, 640 * scale);
    ASSERT_EQ(picture.height, 480 * scale);
    for (const CellCase& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(scale) + "x");
      std::string drawn;
      std::string expected;
      for (int y = 0; y < 16 * scale; ++y) {
        for (int x = 0; x < 8 * scale; ++x) {
          const std::uint32_t pixel =
              picture.at((c.column - 1) * 8 * scale + x, (c.row - 1) * 16 * scale + y);
          drawn += pixel == c.ink && pixel != 0 ? '#' : pixel == 0 ? '.' : '?';
          expected +=
              c.pixels[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
        }
        drawn += '\n';
        expected += '\n';
      }
      EXPECT_EQ(drawn, expected);
    }
  }
}

// The built-in glyphs need no font file: every code but the three blanks has a shape.
TEST(ConsolePicture, BuiltInGlyphsGiveEveryCodeAShape) {
  const CellGlyphs& glyphs = vgaGlyphs();
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const bool blank = code == 0 || code == ' ' || code == 255;
    EXPECT_EQ(glyphs[static_cast<std::size_t>(code)] == CellGlyph{}, blank);
  }
}
