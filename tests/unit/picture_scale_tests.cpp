// The picture scaled smoothly, smaller or larger: each pixel the average, in light, of what it
// covers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/console_picture.h"
#include "picture/picture_scale.h"

namespace {
std::vector<std::uint32_t> shrunk(const std::vector<std::uint32_t>& source, int width, int height,
                                  int toWidth, int toHeight) {
  const PictureScaler scaler(width, height, toWidth, toHeight);
  std::vector<std::uint32_t> target(static_cast<std::size_t>(toWidth * toHeight), 0xDEAD);
  scaler.scale(source, {0, 0, toWidth, toHeight}, target, static_cast<std::size_t>(toWidth));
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

TEST(PictureShrink, AreaReachedByChangedCells) {
  const PictureScaler shrinker(640, 480, 460, 345);
  // Each row of the 345 covers 480 / 345 rows of the picture, about 1.39; each column of the
  // 460, 640 / 460 columns.
  EXPECT_EQ(shrinker.areaReached({0, 0, 640, 16}), (PixelArea{0, 0, 460, 12}));
  EXPECT_EQ(shrinker.areaReached({0, 16, 640, 16}), (PixelArea{0, 11, 460, 12}));
  EXPECT_EQ(shrinker.areaReached({0, 464, 640, 16}), (PixelArea{0, 333, 460, 12}));
  EXPECT_EQ(shrinker.areaReached({0, 0, 640, 480}), (PixelArea{0, 0, 460, 345}));
  EXPECT_EQ(shrinker.areaReached({8, 16, 8, 16}), (PixelArea{5, 11, 7, 12}));
  // Enlarged 1.6 times: cell (2, 2) is 12.8 pixels across from 12.8, and 25.6 down from 25.6.
  const PictureScaler enlarger(640, 480, 1024, 768);
  EXPECT_EQ(enlarger.areaReached({8, 16, 8, 16}), (PixelArea{12, 25, 14, 27}));
}

// A part of the target scaled alone is what the whole gives there, so only the cells that
// changed need scaling again.
TEST(PictureScale, AnAreaScaledAloneMatchesTheWhole) {
  std::vector<std::uint32_t> source(64 * 48);
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = vgaPalette[(i * 7 + i / 64) % 16];
  }
  const PictureScaler scaler(64, 48, 102, 77);
  const std::vector<std::uint32_t> whole = shrunk(source, 64, 48, 102, 77);
  const PixelArea area{13, 20, 31, 9};
  std::vector<std::uint32_t> part(static_cast<std::size_t>(area.width * area.height));
  scaler.scale(source, area, part, static_cast<std::size_t>(area.width));
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      EXPECT_EQ(part[static_cast<std::size_t>(y * area.width + x)],
                whole[static_cast<std::size_t>((area.y + y) * 102 + area.x + x)])
          << x << "," << y;
    }
  }
}

// Rows that cover alike source rows are copied from the row above rather than worked out: the
// copy must be what working it out gives. The fixture's rows come in runs that are alike, and
// pairs of runs that differ only in one column, the last the area's right edge covers (and in
// one just past it, which must not matter); every row scaled alone, with no row above to copy,
// is the oracle.
TEST(PictureScale, RowsLikeTheRowAboveAreWhatWorkingThemOutGives) {
  constexpr int width = 40;
  constexpr int height = 24;
  std::vector<std::uint32_t> source(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      source[static_cast<std::size_t>(y * width + x)] = x >= 10 && x < 25 ? 0xAAAAAA : 0;
    }
    const std::size_t rowStart = static_cast<std::size_t>(y * width);
    if (y % 6 >= 3) {
      source[rowStart + 29] = 0x00AA00;  // within the area's reach: rows 3-5 differ from 0-2
    }
    if (y % 4 == 1) {
      source[rowStart + 33] = 0xFF5555;  // beyond it: no row differs for this
    }
  }
  for (const auto& [toWidth, toHeight] :
       std::vector<std::pair<int, int>>{{64, 38}, {75, 45}, {100, 60}, {120, 72}, {31, 19}}) {
    SCOPED_TRACE(std::to_string(toWidth) + "x" + std::to_string(toHeight));
    const PictureScaler scaler(width, height, toWidth, toHeight);
    // The area ends where the target columns that meet source column 30 begin: its last column
    // covers column 29 and no further.
    const int areaEnd = scaler.areaReached({30, 0, 1, height}).x;
    const PixelArea area{2, 0, areaEnd - 2, toHeight};
    const auto stride = static_cast<std::size_t>(area.width);
    std::vector<std::uint32_t> atOnce(stride * static_cast<std::size_t>(toHeight));
    scaler.scale(source, area, atOnce, stride);
    for (int y = 0; y < toHeight; ++y) {
      std::vector<std::uint32_t> alone(stride);
      scaler.scale(source, {area.x, y, area.width, 1}, alone, stride);
      EXPECT_EQ(std::vector<std::uint32_t>(
                    atOnce.begin() + static_cast<std::ptrdiff_t>(y * stride),
                    atOnce.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride)),
                alone)
          << "row " << y;
    }
  }
}

// At a whole factor every pixel is a square of its own colour; the top bits (a canvas's alpha)
// come through as they are.
TEST(PictureScale, AWholeFactorGivesCrispSquares) {
  const std::vector<std::uint32_t> source = {0xFF00AA00, 0xFF000000, 0xFFFFFFFF, 0xFF5555FF};
  EXPECT_EQ(shrunk(source, 2, 2, 6, 6),
            (std::vector<std::uint32_t>{
                0xFF00AA00, 0xFF00AA00, 0xFF00AA00, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFF00AA00, 0xFF00AA00, 0xFF00AA00, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFF00AA00, 0xFF00AA00, 0xFF00AA00, 0xFF000000, 0xFF000000, 0xFF000000,
                0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF5555FF, 0xFF5555FF, 0xFF5555FF,
                0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF5555FF, 0xFF5555FF, 0xFF5555FF,
                0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF5555FF, 0xFF5555FF, 0xFF5555FF}));
}

namespace {
// The light of a green level, as sRGB has it, from 0 to 1.
double greenLight(std::uint32_t pixel) {
  const double level = static_cast<double>((pixel >> 8) & 0xFFu) / 255.0;
  return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
}
}  // namespace

// Enlarged by 1.6, a line one pixel thin gives the same light wherever it falls, 1.6 times its
// own, with at most one blended pixel at each edge; taking the nearest pixel gives some lines
// one pixel and others two.
TEST(PictureScale, AThinLineKeepsOneWeightAtAScaleThatIsNotWhole) {
  for (int line = 0; line < 10; ++line) {
    SCOPED_TRACE("the line in row " + std::to_string(line));
    std::vector<std::uint32_t> source(10, 0);
    source[static_cast<std::size_t>(line)] = 0x00FF00;
    const std::vector<std::uint32_t> rows = shrunk(source, 1, 10, 1, 16);
    double light = 0;
    int blended = 0;
    for (const std::uint32_t pixel : rows) {
      light += greenLight(pixel);
      blended += pixel != 0 && pixel != 0x00FF00 ? 1 : 0;
    }
    EXPECT_NEAR(light, 1.6, 0.01);
    EXPECT_LE(blended, 2);
  }
}
