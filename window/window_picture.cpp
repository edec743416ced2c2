#include "window/window_machine.h"

// The window back end's drawing: the picture laid out in the window's pixels, the changed cells
// drawn at a whole factor or scaled smoothly, and only what was drawn sent to the display.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/sdl_library.h"
#include "picture/console_picture.h"

namespace {
// The picture's pixels are 0xRRGGBB, which is SDL's RGB888 (32 bits, the top 8 unused).
constexpr Uint32 stageFormat = SDL_PIXELFORMAT_RGB888;

PixelArea overlap(const PixelArea& a, const PixelArea& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return right > left && bottom > top ? PixelArea{left, top, right - left, bottom - top}
                                      : PixelArea{};
}

SDL_Rect rectOf(const PixelArea& area) { return SDL_Rect{area.x, area.y, area.width, area.height}; }

}  // namespace

// Takes the window's pixels as they are now (a resize or a change of display replaces them) and
// lays the picture out in them; false when there are none to draw in.
bool WindowMachine::takeSurface() {
  bool kept = false;
  SDL_Surface* surface = pixels_->take(kept);
  if (surface == nullptr) {
    return false;
  }
  surface_ = surface;
  const int minute = screensaver_ ? minuteOfDay() : 0;
  const PixelArea visible = visibleArea(*surface);
  const SDL_Rect clip = rectOf(visible);
  SDL_SetClipRect(surface, &clip);
  if (kept && surface->w == surfaceWidth_ && surface->h == surfaceHeight_ && visible == visible_ &&
      minute == walkMinute_) {
    return true;
  }
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  visible_ = visible;
  walkMinute_ = minute;
  layout_ = screensaver_ ? saverPicture(surface->w, surface->h, minute)
                         : fitPicture(surface->w, surface->h);
  mustRedrawAll_ = true;
  return prepareStage();
}

// A window may be larger than the screens, or partly off them: only what lies on them is drawn
// and sent, so that its cost is bounded by what can be seen. (A screensaver's window is the
// daemon's, made for the screen.)
PixelArea WindowMachine::visibleArea(const SDL_Surface& surface) {
  const PixelArea whole{0, 0, surface.w, surface.h};
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
  if (screensaver_ || width < 1 || height < 1) {
    return whole;
  }
  // The screens as one area: the smallest rectangle around all of them.
  PixelArea screens;
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
      continue;
    }
    const PixelArea area{bounds.x, bounds.y, bounds.w, bounds.h};
    if (screens.empty()) {
      screens = area;
    } else {
      const int right = std::max(screens.x + screens.width, area.x + area.width);
      const int bottom = std::max(screens.y + screens.height, area.y + area.height);
      screens.x = std::min(screens.x, area.x);
      screens.y = std::min(screens.y, area.y);
      screens.width = right - screens.x;
      screens.height = bottom - screens.y;
    }
  }
  if (screens.empty()) {
    return whole;
  }
  // In the window's own coordinates, then in its real pixels (more of them on a high-DPI
  // display).
  const PixelArea shown =
      overlap({0, 0, width, height}, {screens.x - x, screens.y - y, screens.width, screens.height});
  const auto pixelsOf = [](int length, int pixels, int logical) {
    return static_cast<int>(static_cast<long>(length) * pixels / logical);
  };
  const int left = pixelsOf(shown.x, surface.w, width);
  const int top = pixelsOf(shown.y, surface.h, height);
  return overlap(whole, {left, top, pixelsOf(shown.x + shown.width, surface.w, width) - left,
                         pixelsOf(shown.y + shown.height, surface.h, height) - top});
}

// The screensaver's walk goes by the minutes of the time shown, which is the time of day rounded
// to the second: the picture moves with the face's turn to a new minute, not half a second after.
int WindowMachine::minuteOfDay() {
  const auto shown = std::chrono::round<std::chrono::seconds>(sinceLocalMidnight());
  return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(shown).count() % 1440);
}

// Makes the stage for the layout's factor and, for a picture scaled by other than a whole
// factor, the scaler; false when SDL cannot wrap the stage.
bool WindowMachine::prepareStage() {
  const bool scaling = layout_.scale == 0;
  const int stageWidth = scaling ? pictureWidth : cellWidth * layout_.scale;
  const int stageHeight = scaling ? pictureHeight : cellHeight * layout_.scale;
  staged_.clear();
  if (stage_ == nullptr || stage_->w != stageWidth || stage_->h != stageHeight) {
    if (stage_ != nullptr) {
      SDL_FreeSurface(stage_);
    }
    stagePixels_.assign(
        static_cast<std::size_t>(stageWidth) * static_cast<std::size_t>(stageHeight), 0);
    stage_ = SDL_CreateRGBSurfaceWithFormatFrom(stagePixels_.data(), stageWidth, stageHeight, 32,
                                                stageWidth * 4, stageFormat);
    if (stage_ == nullptr) {
      return false;
    }
    // Each stage pixel lands on exactly one window pixel.
    SDL_SetSurfaceBlendMode(stage_, SDL_BLENDMODE_NONE);
  }
  if (!scaling || layout_.width < 1 || layout_.height < 1 ||
      (scaler_ && scaler_->targetWidth() == layout_.width &&
       scaler_->targetHeight() == layout_.height)) {
    return true;
  }
  scaler_.emplace(pictureWidth, pictureHeight, layout_.width, layout_.height);
  // Room for the scaled pixels of a run of cells, which lies in one row of them: the rows a
  // cell's height reaches, and one more at each end for a blend.
  const int scaledHeight =
      std::min(layout_.height, cellHeight * layout_.height / pictureHeight + 3);
  if (scaled_ != nullptr) {
    SDL_FreeSurface(scaled_);
  }
  scaledPixels_.assign(
      static_cast<std::size_t>(layout_.width) * static_cast<std::size_t>(scaledHeight), 0);
  scaled_ = SDL_CreateRGBSurfaceWithFormatFrom(scaledPixels_.data(), layout_.width, scaledHeight,
                                               32, layout_.width * 4, stageFormat);
  if (scaled_ == nullptr) {
    return false;
  }
  SDL_SetSurfaceBlendMode(scaled_, SDL_BLENDMODE_NONE);
  return true;
}

void WindowMachine::drawCell(int row, int column, const Cell& cell) {
  const std::span<std::uint32_t> stage(stagePixels_);
  if (layout_.scale == 0) {
    const PixelArea area{(column - 1) * cellWidth, (row - 1) * cellHeight, cellWidth, cellHeight};
    renderCell(cell, vgaPalette, glyphs_, 1,
               stage.subspan(static_cast<std::size_t>(area.y * pictureWidth + area.x)),
               pictureWidth);
    addToRuns(staged_, area);
    return;
  }
  const PixelArea area =
      overlap(visible_, {layout_.x + (column - 1) * stage_->w, layout_.y + (row - 1) * stage_->h,
                         stage_->w, stage_->h});
  if (area.empty()) {
    return;
  }
  renderCell(cell, vgaPalette, glyphs_, layout_.scale, stage,
             static_cast<std::size_t>(cellWidth * layout_.scale));
  SDL_Rect target{layout_.x + (column - 1) * stage_->w, layout_.y + (row - 1) * stage_->h,
                  stage_->w, stage_->h};
  SDL_BlitSurface(stage_, nullptr, surface_, &target);
  if (!drawn_.empty() && drawn_.back().y == area.y && drawn_.back().height == area.height &&
      drawn_.back().x + drawn_.back().width == area.x) {
    drawn_.back().width += area.width;
  } else {
    drawn_.push_back(area);
  }
}

// Scales the areas of the window that the runs of cells drawn since the last time reach, and
// copies them to their place.
void WindowMachine::presentScaled() {
  if (!scaler_) {
    staged_.clear();
    return;
  }
  for (const PixelArea& run : staged_) {
    const PixelArea reached = scaler_->areaReached(run);
    const PixelArea area = overlap(
        visible_, {layout_.x + reached.x, layout_.y + reached.y, reached.width, reached.height});
    if (area.empty()) {
      continue;
    }
    // A run reaches no more rows than the scaled pixels hold; were it to, the rest would wait.
    const PixelArea scaled{area.x - layout_.x, area.y - layout_.y, area.width,
                           std::min(area.height, scaled_->h)};
    scaler_->scale(stagePixels_, scaled, scaledPixels_, static_cast<std::size_t>(layout_.width));
    SDL_Rect source{0, 0, scaled.width, scaled.height};
    SDL_Rect target = rectOf(area);
    SDL_BlitSurface(scaled_, &source, surface_, &target);
    drawn_.push_back(area);
  }
  staged_.clear();
}

void WindowMachine::present() {
  if (window_ == nullptr || !takeSurface()) {
    return;
  }
  if (mustRedrawAll_) {
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    shown_.forget();
  }
  drawn_.clear();
  shown_.drawChanged(
      console_, [this](int row, int column, const Cell& cell) { drawCell(row, column, cell); });
  if (layout_.scale == 0) {
    presentScaled();
  }
  if (mustRedrawAll_) {
    drawn_.assign(1, visible_);
  }
  mustRedrawAll_ = false;
  drawn_.erase(std::remove_if(drawn_.begin(), drawn_.end(),
                              [](const PixelArea& area) { return area.empty(); }),
               drawn_.end());
  if (drawn_.empty()) {
    return;
  }
  std::vector<SDL_Rect> areas;
  areas.reserve(drawn_.size());
  for (const PixelArea& area : drawn_) {
    areas.push_back(rectOf(area));
  }
  pixels_->show(areas);
}

void WindowMachine::setIcon(const Picture& icon) {
  if (icon.pixels.empty()) {
    return;
  }
  // SDL takes pixels it may write to, though it only reads an icon's.
  std::vector<std::uint32_t> pixels = icon.pixels;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon.width, icon.height,
                                                            32, icon.width * 4, stageFormat);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window_, surface);  // SDL keeps a copy
    SDL_FreeSurface(surface);
  }
}
