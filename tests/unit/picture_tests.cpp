#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/glyphs.h"
#include "picture/clock_icon.h"
#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "tests/support/face.h"

namespace {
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
  const TextConsole console = consoleOfFace(goldenFace("174537"));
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

// The icon is the clock's big 12, every cell of it a whole number of pixels at every size.
TEST(ConsolePicture, IconIsTheBigTwelveWithCrispBlocks) {
  struct Point {
    const char* label;
    int size;
    int x;
    int y;
    std::uint32_t colour;
  };
  const std::vector<Point> points = {
      {"256: the 1's stroke, left edge", 256, 16, 30, 0x55FFFF},
      {"256: the 1's stroke, right edge", 256, 43, 225, 0x55FFFF},
      {"256: just right of the 1", 256, 44, 100, 0},
      {"256: just left of the 1", 256, 15, 100, 0},
      {"256: above the glyph", 256, 16, 29, 0},
      {"256: the 2's top bar", 256, 239, 30, 0x55FFFF},
      {"256: inside the 2", 256, 150, 80, 0},
      {"48: the 1's stroke", 48, 8, 10, 0x55FFFF},
      {"48: the 1's stroke, last pixel", 48, 11, 37, 0x55FFFF},
      {"48: just right of the 1", 48, 12, 20, 0},
      {"48: below the glyph", 48, 8, 38, 0},
  };
  const BigGlyph* twelve = findHourGlyph(12);
  ASSERT_NE(twelve, nullptr);
  for (const Point& point : points) {
    SCOPED_TRACE(point.label);
    const Picture icon = renderIcon(twelve->rows, 11, point.size);
    ASSERT_EQ(icon.width, point.size);
    ASSERT_EQ(icon.height, point.size);
    EXPECT_EQ(icon.at(point.x, point.y), point.colour);
  }
}
