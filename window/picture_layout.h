#pragma once

// Where the 640x480 picture goes in a drawable area of real pixels: at the largest whole factor
// that fits, centred on black; only an area smaller than the picture itself gets a shrunken
// picture (`scale` 0), as large as fits with its 4:3 shape kept.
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
