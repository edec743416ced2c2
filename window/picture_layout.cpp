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

namespace {
// The picture fitted into `width` x `height`; its whole factor is kept where the picture then
// fills at least 85% of the limiting side of the `room` it is seen in.
PictureLayout fitInside(int width, int height, int roomWidth, int roomHeight) {
  PictureLayout layout;
  layout.scale = std::min(width / pictureWidth, height / pictureHeight);
  // In whole numbers: the whole factor's side against 85 / 100 of the room's limiting side.
  const bool widthLimits =
      static_cast<long>(roomWidth) * pictureHeight <= static_cast<long>(roomHeight) * pictureWidth;
  const long side = static_cast<long>(layout.scale) * (widthLimits ? pictureWidth : pictureHeight);
  if (layout.scale >= 1 && 100 * side >= 85L * (widthLimits ? roomWidth : roomHeight)) {
    layout.width = pictureWidth * layout.scale;
    layout.height = pictureHeight * layout.scale;
  } else if (static_cast<long>(width) * pictureHeight <= static_cast<long>(height) * pictureWidth) {
    layout.scale = 0;
    layout.width = width;
    layout.height = width * pictureHeight / pictureWidth;
  } else {
    layout.scale = 0;
    layout.height = height;
    layout.width = height * pictureWidth / pictureHeight;
  }
  layout.x = (width - layout.width) / 2;
  layout.y = (height - layout.height) / 2;
  return layout;
}
}  // namespace

PictureLayout fitPicture(int drawableWidth, int drawableHeight) {
  return fitInside(drawableWidth, drawableHeight, drawableWidth, drawableHeight);
}

PictureLayout saverPicture(int drawableWidth, int drawableHeight, int minute) {
  // The picture that fits with a step of the walk beside it, as if it were a step larger each
  // way; the whole factor is then a step smaller where the screen has no black to walk in, and
  // gives way to a picture that fills the rest where it would fill too little of the screen.
  PictureLayout layout = fitInside(drawableWidth * pictureWidth / (pictureWidth + walkStep),
                                   drawableHeight * pictureHeight / (pictureHeight + walkStep),
                                   drawableWidth, drawableHeight);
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
