#include "window/picture_layout.h"

#include <algorithm>

#include "picture/console_picture.h"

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

int openingScale(int usableWidth, int usableHeight) {
  const int scale =
      std::min(usableWidth * 9 / (10 * pictureWidth), usableHeight * 9 / (10 * pictureHeight));
  return std::max(scale, 1);
}
