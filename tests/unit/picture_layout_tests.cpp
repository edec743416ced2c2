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
