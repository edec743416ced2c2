#include "window/window_machine.h"

// The window back end's drawing: the picture laid out in the window's pixels, the changed cells
// drawn at a whole factor or shrunk smoothly, and only what was drawn sent to the display.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/sdl_library.h"
#include "picture/console_picture.h"

namespace {
// The picture's pixels are 0xRRGGBB, which is SDL's RGB888 (32 bits, the top 8 unused).
constexpr Uint32 stageFormat = SDL_PIXELFORMAT_RGB888;
}  // namespace

// Takes the window's pixels as they are now (a resize or a change of display replaces them) and
// lays the picture out in them; false when there are none to draw in.
bool WindowMachine::takeSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    return false;
  }
  const int minute = screensaver_ ? minuteOfDay() : 0;
  if (surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_ &&
      minute == walkMinute_) {
    return true;
  }
  surface_ = surface;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  walkMinute_ = minute;
  layout_ = screensaver_ ? saverPicture(surface->w, surface->h, minute)
                         : fitPicture(surface->w, surface->h);
  mustRedrawAll_ = true;
  return prepareStage();
}

// The screensaver's walk goes by the minutes of the time shown, which is the time of day rounded
// to the second: the picture moves with the face's turn to a new minute, not half a second after.
int WindowMachine::minuteOfDay() {
  const auto shown = std::chrono::round<std::chrono::seconds>(sinceLocalMidnight());
  return static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(shown).count() % 1440);
}

// Makes the stage for the layout's factor and, for a shrunken picture, the shrinker and its
// picture; false when SDL cannot wrap them.
bool WindowMachine::prepareStage() {
  const bool shrinking = layout_.scale == 0;
  const int stageWidth = shrinking ? pictureWidth : cellWidth * layout_.scale;
  const int stageHeight = shrinking ? pictureHeight : cellHeight * layout_.scale;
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
  if (!shrinking || layout_.width < 1 || layout_.height < 1 ||
      (shrinker_ && shrinker_->targetWidth() == layout_.width &&
       shrinker_->targetHeight() == layout_.height)) {
    return true;
  }
  shrinker_.emplace(pictureWidth, pictureHeight, layout_.width, layout_.height);
  if (shrunk_ != nullptr) {
    SDL_FreeSurface(shrunk_);
  }
  shrunkPixels_.assign(
      static_cast<std::size_t>(layout_.width) * static_cast<std::size_t>(layout_.height), 0);
  shrunk_ = SDL_CreateRGBSurfaceWithFormatFrom(shrunkPixels_.data(), layout_.width, layout_.height,
                                               32, layout_.width * 4, stageFormat);
  if (shrunk_ == nullptr) {
    return false;
  }
  SDL_SetSurfaceBlendMode(shrunk_, SDL_BLENDMODE_NONE);
  return true;
}

void WindowMachine::drawCell(int row, int column, const Cell& cell) {
  const std::span<std::uint32_t> stage(stagePixels_);
  if (layout_.scale == 0) {
    const std::size_t corner =
        static_cast<std::size_t>((row - 1) * cellHeight * pictureWidth + (column - 1) * cellWidth);
    renderCell(cell, vgaPalette, glyphs_, 1, stage.subspan(corner), pictureWidth);
    const bool none = endStagedRow_ <= firstStagedRow_;
    firstStagedRow_ = none ? row : std::min(firstStagedRow_, row);
    endStagedRow_ = none ? row + 1 : std::max(endStagedRow_, row + 1);
    return;
  }
  renderCell(cell, vgaPalette, glyphs_, layout_.scale, stage,
             static_cast<std::size_t>(cellWidth * layout_.scale));
  const Area area{layout_.x + (column - 1) * stage_->w, layout_.y + (row - 1) * stage_->h,
                  stage_->w, stage_->h};
  SDL_Rect target{area.x, area.y, area.width, area.height};
  SDL_BlitSurface(stage_, nullptr, surface_, &target);
  // Cells come row by row, left to right: a run of them in one row is sent as one area.
  if (!drawn_.empty() && drawn_.back().y == area.y &&
      drawn_.back().x + drawn_.back().width == area.x) {
    drawn_.back().width += area.width;
  } else {
    drawn_.push_back(area);
  }
}

// Shrinks the rows of the stage that were drawn since the last time, and copies them to their
// place in the window.
void WindowMachine::presentShrunk() {
  if (!shrinker_ || endStagedRow_ <= firstStagedRow_) {
    return;
  }
  const auto [first, end] =
      shrinker_->rowsReached((firstStagedRow_ - 1) * cellHeight, (endStagedRow_ - 1) * cellHeight);
  firstStagedRow_ = 0;
  endStagedRow_ = 0;
  if (first >= end) {
    return;
  }
  shrinker_->shrink(stagePixels_, shrunkPixels_, first, end);
  const Area area{layout_.x, layout_.y + first, layout_.width, end - first};
  SDL_Rect source{0, first, area.width, area.height};
  SDL_Rect target{area.x, area.y, area.width, area.height};
  SDL_BlitSurface(shrunk_, &source, surface_, &target);
  drawn_.push_back(area);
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
    presentShrunk();
  }
  if (mustRedrawAll_) {
    drawn_.assign(1, Area{0, 0, surface_->w, surface_->h});
  }
  mustRedrawAll_ = false;
  if (drawn_.empty()) {
    return;
  }
  std::vector<SDL_Rect> areas;
  areas.reserve(drawn_.size());
  for (const Area& area : drawn_) {
    areas.push_back(SDL_Rect{area.x, area.y, area.width, area.height});
  }
  SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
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
