#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "window/picture_layout.h"

TEST(PictureLayout, AWholeFactorWhereItFillsEnoughElseTheRoomFilled) {
  struct Case {
    const char* label;
    int width;
    int height;
    int x, y, pictureWidth, pictureHeight, scale;
  };
  const std::vector<Case> cases = {
      {"exactly the picture", 640, 480, 0, 0, 640, 480, 1},
      {"just short of twice: filled, at 1.998", 1279, 959, 0, 0, 1278, 959, 0},
      {"twice over", 1280, 960, 0, 0, 1280, 960, 2},
      {"full HD: twice, 89% of the height", 1920, 1080, 320, 60, 1280, 960, 2},
      {"wide but low: once, 96% of the height", 3000, 500, 1180, 10, 640, 480, 1},
      {"4K: four times", 3840, 2160, 640, 120, 2560, 1920, 4},
      {"1440 rows: three times, the whole height", 2560, 1440, 320, 0, 1920, 1440, 3},
      {"a laptop: once would be 62%, filled", 1366, 768, 171, 0, 1024, 768, 0},
      {"1600x900: once would be 53%, filled", 1600, 900, 200, 0, 1200, 900, 0},
      {"1280x800: filled", 1280, 800, 107, 0, 1066, 800, 0},
      {"a 1024x600 panel: once would be 80%, filled", 1024, 600, 112, 0, 800, 600, 0},
      {"an 800x480 panel: once, the whole height", 800, 480, 80, 0, 640, 480, 1},
      {"larger than any screen: fifteen times", 10000, 10000, 200, 1400, 9600, 7200, 15},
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
      {"5:4, no black across at twice: filled but for a step", 1280, 1024, 1, 31, 31, 1248, 936, 0},
      {"1440 rows, no black down at three times: filled", 2560, 1440, 1, 46, 46, 1857, 1393, 0},
      {"a window a little larger than the picture", 1000, 700, 17 * 60 + 45, 90, 16, 902, 677, 0},
      {"a window larger than twice the picture", 1500, 1050, 17 * 60 + 45, 200, 60, 1280, 960, 2},
      {"just room for a step", 656, 496, 1, 16, 16, 640, 480, 1},
      {"the step back", 656, 496, 2, 0, 0, 640, 480, 1},
      {"a pixel short of room: shrunk", 655, 496, 1, 15, 15, 639, 479, 0},
      {"a small preview: shrunk, steps of 9", 400, 300, 1, 9, 9, 386, 290, 0},
      {"the preview's next step, back from its edges", 400, 300, 2, 10, 2, 386, 290, 0},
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

// Through a whole day on the screens people leave a clock on, the screensaver's picture fills at
// least 85% of the screen's limiting side, never leaves the screen, steps at most a walk's step
// a minute, and moves both down and across.
TEST(PictureLayout, AScreensaversWalkStaysOnTheScreenAndMovesBothWays) {
  struct Screen {
    int width, height;
  };
  for (const Screen screen : {Screen{1366, 768}, Screen{1600, 900}, Screen{1280, 800},
                              Screen{1024, 600}, Screen{800, 480}, Screen{1920, 1080},
                              Screen{2560, 1440}, Screen{3840, 2160}, Screen{1280, 1024}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    const PictureLayout first = saverPicture(screen.width, screen.height, 0);
    const bool widthLimits = screen.width * 3 <= screen.height * 4;
    EXPECT_GE(100 * (widthLimits ? first.width : first.height),
              85 * (widthLimits ? screen.width : screen.height));
    const int step = first.width / 40 + 1;  // a big block: 16 of the picture's 640 columns
    std::set<int> across;
    std::set<int> down;
    PictureLayout before = first;
    for (int minute = 0; minute < 1440; ++minute) {
      const PictureLayout layout = saverPicture(screen.width, screen.height, minute);
      ASSERT_EQ(layout.width, first.width);
      ASSERT_EQ(layout.height, first.height);
      ASSERT_GE(layout.x, 0) << minute;
      ASSERT_GE(layout.y, 0) << minute;
      ASSERT_LE(layout.x + layout.width, screen.width) << minute;
      ASSERT_LE(layout.y + layout.height, screen.height) << minute;
      ASSERT_LE(std::abs(layout.x - before.x), step) << minute;
      ASSERT_LE(std::abs(layout.y - before.y), step) << minute;
      across.insert(layout.x);
      down.insert(layout.y);
      before = layout;
    }
    EXPECT_GT(across.size(), 1u);
    EXPECT_GT(down.size(), 1u);
  }
}
