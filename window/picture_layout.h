#pragma once

// Where the 640x480 picture goes in a drawable area of real pixels, centred on black: at the
// largest whole factor that fits where that fills at least 85% of the area's limiting side
// (every pixel a crisp square), else as large as fits with its 4:3 shape kept (`scale` 0), each
// real pixel the average of the picture's area it covers. A clock is read from across a room:
// the 1366x768 of a laptop would leave a whole factor of 1 at 62% of its height.
struct PictureLayout {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int scale = 1;
};
PictureLayout fitPicture(int drawableWidth, int drawableHeight);

// The picture of a screensaver, which may stand on the screen all night: as large as fits while
// it leaves black of at least one big block's side (16 pixels of the picture) each way, and
// placed anew each minute (`minute`: minutes since midnight) by a walk across that black and
// back, a block a minute down and across, so that every lit pixel of the screen goes dark again
// before long.
PictureLayout saverPicture(int drawableWidth, int drawableHeight, int minute);

// The whole factor a new window opens at: the largest whose window takes at most nine tenths of
// the display's usable area each way, and 1 on a display smaller than that.
int openingScale(int usableWidth, int usableHeight);
