// The picture shrunk smoothly: each pixel the average, in light, of what it covers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/console_picture.h"
#include "picture/picture_shrink.h"

namespace {
std::vector<std::uint32_t> shrunk(const std::vector<std::uint32_t>& source, int width, int height,
                                  int toWidth, int toHeight) {
  const PictureShrinker shrinker(width, height, toWidth, toHeight);
  std::vector<std::uint32_t> target(static_cast<std::size_t>(toWidth * toHeight), 0xDEAD);
  shrinker.shrink(source, target, 0, toHeight);
  return target;
}
}  // namespace

TEST(PictureShrink, AnAreaOfOneColourKeepsItExactly) {
  for (const std::uint32_t colour : vgaPalette) {
    SCOPED_TRACE(colour);
    const std::vector<std::uint32_t> source(16 * 12, colour);
    EXPECT_EQ(shrunk(source, 16, 12, 7, 5), std::vector<std::uint32_t>(7 * 5, colour));
  }
}

// A line one pixel thin on black keeps the share of the light of the pixel it falls in: half in
// a pixel that covers two, a third in one that covers three, as the eye sees its light spread.
TEST(PictureShrink, AThinLineKeepsItsShareOfTheLight) {
  // Four by four: green across the second row, white down the third column.
  std::vector<std::uint32_t> source(16, 0);
  for (int x = 0; x < 4; ++x) {
    source[static_cast<std::size_t>(4 + x)] = 0x00AA00;
  }
  for (int y = 0; y < 4; ++y) {
    source[static_cast<std::size_t>(4 * y + 2)] = y == 1 ? 0x00AA00 : 0xFFFFFF;
  }
  // Half of 0xAA's light is 0x7C, half of white's 0xBC, a quarter of white's 0x89; a quarter of
  // white's with half of 0xAA's, 0xB3.
  EXPECT_EQ(shrunk(source, 4, 4, 2, 2),
            (std::vector<std::uint32_t>{0x007C00, 0x89B389, 0x000000, 0xBCBCBC}));
  // One column of three, the middle one green, into two rows: each takes a row and a half, half
  // a row of it green, so a third of the light.
  EXPECT_EQ(shrunk({0, 0x00AA00, 0}, 1, 3, 1, 2), (std::vector<std::uint32_t>{0x006600, 0x006600}));
}

TEST(PictureShrink, NoRowIsLostAtAnySize) {
  for (int line = 0; line < 48; ++line) {
    std::vector<std::uint32_t> source(2 * 48, 0);
    source[static_cast<std::size_t>(2 * line)] = 0x00AA00;
    source[static_cast<std::size_t>(2 * line + 1)] = 0x00AA00;
    for (int height = 12; height < 48; ++height) {
      SCOPED_TRACE("the line in row " + std::to_string(line) + " of 48, shrunk to " +
                   std::to_string(height));
      std::uint32_t brightest = 0;
      for (const std::uint32_t pixel : shrunk(source, 2, 48, 1, height)) {
        brightest = std::max(brightest, pixel >> 8);
      }
      // A quarter of the row or more is at least an eighth of its light: 0x3F of green.
      EXPECT_GE(brightest, 0x3Fu);
    }
  }
}

TEST(PictureShrink, RowsReachedByChangedRows) {
  const PictureShrinker shrinker(640, 480, 460, 345);
  // Each row of the 345 covers 480 / 345 rows of the picture, about 1.39.
  EXPECT_EQ(shrinker.rowsReached(0, 16), std::pair(0, 12));
  EXPECT_EQ(shrinker.rowsReached(16, 32), std::pair(11, 23));
  EXPECT_EQ(shrinker.rowsReached(464, 480), std::pair(333, 345));
  EXPECT_EQ(shrinker.rowsReached(0, 480), std::pair(0, 345));
}
