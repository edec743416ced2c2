#include <gtest/gtest.h>

#include <vector>

#include "window/picture_layout.h"

TEST(PictureLayout, LargestWholeFactorCentredOnBlackAndAnEvenShrinkBelowIt) {
  struct Case {
    const char* label;
    int width;
    int height;
    int x, y, pictureWidth, pictureHeight, scale;
  };
  const std::vector<Case> cases = {
      {"exactly the picture", 640, 480, 0, 0, 640, 480, 1},
      {"just short of twice", 1279, 959, 319, 239, 640, 480, 1},
      {"twice over", 1280, 960, 0, 0, 1280, 960, 2},
      {"full HD: twice, bars all round", 1920, 1080, 320, 60, 1280, 960, 2},
      {"wide but low", 3000, 500, 1180, 10, 640, 480, 1},
      {"4K: four times", 3840, 2160, 640, 120, 2560, 1920, 4},
      {"half the picture", 320, 240, 0, 0, 320, 240, 0},
      {"too narrow: shrunk to the width", 400, 480, 0, 90, 400, 300, 0},
      {"too low: shrunk to the height", 640, 300, 120, 0, 400, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PictureLayout layout = fitPicture(c.width, c.height);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.pictureWidth);
    EXPECT_EQ(layout.height, c.pictureHeight);
    EXPECT_EQ(layout.scale, c.scale);
  }
  // A new window takes at most nine tenths of the usable area each way.
  EXPECT_EQ(openingScale(1920, 1050), 1);  // 1280x960 would take more than 945 rows
  EXPECT_EQ(openingScale(1920, 1080), 2);  // 972 rows: room for 960
  EXPECT_EQ(openingScale(3840, 2110), 3);
  EXPECT_EQ(openingScale(800, 400), 1);  // smaller than the picture: still the picture itself
}

// A screensaver's picture leaves at least a big block's side of black each way (16 pixels of the
// picture, 32 at twice the size), a step smaller where the screen has none, and walks across
// that black and back a block a minute, down and across at once.
TEST(PictureLayout, AScreensaversPictureWalksAcrossTheBlackEachMinute) {
  struct Case {
    const char* label;
    int width;
    int height;
    int minute;
    int x, y, pictureWidth, pictureHeight, scale;
  };
  const std::vector<Case> cases = {
      {"full HD at midnight: twice, in the corner", 1920, 1080, 0, 0, 0, 1280, 960, 2},
      {"a minute on: a block down and across", 1920, 1080, 1, 32, 32, 1280, 960, 2},
      {"four minutes: back up from the bottom", 1920, 1080, 4, 128, 112, 1280, 960, 2},
      {"16:59", 1920, 1080, 16 * 60 + 59, 608, 32, 1280, 960, 2},
      {"17:00: the right edge, the top", 1920, 1080, 17 * 60, 640, 0, 1280, 960, 2},
      {"17:45", 1920, 1080, 17 * 60 + 45, 480, 0, 1280, 960, 2},
      {"5:4, no black across at twice: once", 1280, 1024, 1, 16, 16, 640, 480, 1},
      {"1440 rows, no black down at three times: twice", 2560, 1440, 1, 32, 32, 1280, 960, 2},
      {"a window a little larger than the picture", 1000, 700, 17 * 60 + 45, 240, 120, 640, 480, 1},
      {"a window larger than twice the picture", 1500, 1050, 17 * 60 + 45, 200, 60, 1280, 960, 2},
      {"just room for a step", 656, 496, 1, 16, 16, 640, 480, 1},
      {"the step back", 656, 496, 2, 0, 0, 640, 480, 1},
      {"a pixel short of room: shrunk", 655, 496, 1, 15, 15, 639, 479, 0},
      {"a small preview: shrunk, steps of 9", 400, 300, 1, 9, 9, 386, 289, 0},
      {"the preview's next step, back from its edges", 400, 300, 2, 10, 4, 386, 289, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PictureLayout layout = saverPicture(c.width, c.height, c.minute);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.pictureWidth);
    EXPECT_EQ(layout.height, c.pictureHeight);
    EXPECT_EQ(layout.scale, c.scale);
  }
}
