#include "window/picture_layout.h"

#include <algorithm>

#include "picture/console_picture.h"

namespace {
// A big block is two cells across and one down: 16 picture pixels each way. A walk a block at a
// time takes every part of the face, a digit's stroke among them, off each pixel it lit.
constexpr int walkStep = 16;

// Where a walk `travelled` long stands on a track of `room` pixels that it runs along and back.
int bounce(int travelled, int room) {
  if (room <= 0) {
    return 0;
  }
  const int lap = travelled % (2 * room);
  return lap <= room ? lap : 2 * room - lap;
}
}  // namespace

PictureLayout fitPicture(int drawableWidth, int drawableHeight) {
  PictureLayout layout;
  layout.scale = std::min(drawableWidth / pictureWidth, drawableHeight / pictureHeight);
  if (layout.scale >= 1) {
    layout.width = pictureWidth * layout.scale;
    layout.height = pictureHeight * layout.scale;
  } else {
    layout.scale = 0;
    layout.width = std::min(drawableWidth, drawableHeight * pictureWidth / pictureHeight);
    layout.height = layout.width * pictureHeight / pictureWidth;
  }
  layout.x = (drawableWidth - layout.width) / 2;
  layout.y = (drawableHeight - layout.height) / 2;
  return layout;
}

PictureLayout saverPicture(int drawableWidth, int drawableHeight, int minute) {
  // The picture that fits with a step of the walk beside it, as if it were a step larger each
  // way; the whole factor is then a step smaller where the screen has no black to walk in.
  PictureLayout layout = fitPicture(drawableWidth * pictureWidth / (pictureWidth + walkStep),
                                    drawableHeight * pictureHeight / (pictureHeight + walkStep));
  const int step = std::max(1, walkStep * layout.width / pictureWidth);
  layout.x = bounce(minute * step, drawableWidth - layout.width);
  layout.y = bounce(minute * step, drawableHeight - layout.height);
  return layout;
}

int openingScale(int usableWidth, int usableHeight) {
  const int scale =
      std::min(usableWidth * 9 / (10 * pictureWidth), usableHeight * 9 / (10 * pictureHeight));
  return std::max(scale, 1);
}
