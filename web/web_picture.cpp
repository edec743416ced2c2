#include "web/web_machine.h"

// The web back end's drawing: the changed cells drawn into the 640x480 picture, and the areas of
// the canvas that they reach scaled to its pixels and handed to the page (web/page.js).

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/vga_glyphs.h"

// The page's side (web/page.js), as in web/web_machine.cpp.
// clang-format off
EM_JS(int, pageHidden, (), { return Module.page.hidden() ? 1 : 0; })
// The canvas's width and height in its own pixels, and 1 when it was emptied (resized) since the
// last time it was asked.
EM_JS(void, pageCanvas, (int* canvas), {
  const [width, height, emptied] = Module.page.canvas();
  HEAP32[canvas >> 2] = width;
  HEAP32[(canvas >> 2) + 1] = height;
  HEAP32[(canvas >> 2) + 2] = emptied ? 1 : 0;
})
// Pixels for an area of the canvas, row after row.
EM_JS(void, pageShow, (const std::uint32_t* pixels, int x, int y, int width, int height), {
  Module.page.show(HEAPU8, pixels, x, y, width, height);
})
// The pass's drawing is done; the page offers the picture it scaled.
EM_JS(void, pageDrawn, (const std::uint32_t* picture), { Module.page.drawn(HEAPU8, picture); })
// clang-format on

namespace {
// The canvas takes bytes in the order red, green, blue, alpha: as a little-endian word that is
// 0xAABBGGRR. The colours are the PC's 16, opaque.
constexpr Palette canvasPalette() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint32_t rgb = vgaPalette[i];
    palette[i] = 0xFF000000u | (rgb & 0x0000FF00u) | ((rgb & 0xFFu) << 16) | ((rgb >> 16) & 0xFFu);
  }
  return palette;
}
constexpr Palette canvasColours = canvasPalette();

// The scaled pixels go to the page a band at a time, so that a canvas of any size (a 4K screen's
// takes 6 million pixels) needs no more memory than this.
constexpr std::size_t bandPixels = std::size_t{1} << 17;
}  // namespace

void WebMachine::present() {
  if (pageHidden() != 0) {
    return;
  }
  std::array<int, 3> canvas{};
  pageCanvas(canvas.data());
  const int width = std::max(canvas[0], 1);
  const int height = std::max(canvas[1], 1);
  const bool resized =
      !scaler_ || scaler_->targetWidth() != width || scaler_->targetHeight() != height;
  if (resized) {
    scaler_.emplace(pictureWidth, pictureHeight, width, height);
    scaled_.assign(std::max(bandPixels, static_cast<std::size_t>(width)), 0);
  }
  // A canvas that was resized lost what it showed, even when it is back at its old size.
  const bool emptied = resized || canvas[2] != 0;
  runs_.clear();
  const CellGlyphs& glyphs = vgaGlyphs();
  shown_.drawChanged(console_, [&](int row, int column, const Cell& cell) {
    const PixelArea area{(column - 1) * cellWidth, (row - 1) * cellHeight, cellWidth, cellHeight};
    renderCell(cell, canvasColours, glyphs, 1,
               std::span(pixels_).subspan(static_cast<std::size_t>(area.y) * pictureWidth +
                                          static_cast<std::size_t>(area.x)),
               pictureWidth);
    addToRuns(runs_, area);
  });
  if (emptied) {
    runs_.assign(1, PixelArea{0, 0, pictureWidth, pictureHeight});
  }
  if (runs_.empty()) {
    return;
  }
  for (const PixelArea& run : runs_) {
    showScaled(scaler_->areaReached(run));
  }
  pageDrawn(pixels_.data());
}

void WebMachine::showScaled(const PixelArea& area) {
  const int bandRows = std::max(1, static_cast<int>(scaled_.size()) / std::max(area.width, 1));
  for (int top = area.y; top < area.y + area.height; top += bandRows) {
    const PixelArea band{area.x, top, area.width, std::min(bandRows, area.y + area.height - top)};
    scaler_->scale(pixels_, band, scaled_, static_cast<std::size_t>(band.width));
    pageShow(scaled_.data(), band.x, band.y, band.width, band.height);
  }
}

void WebMachine::blankPicture() {
  std::fill(pixels_.begin(), pixels_.end(), canvasColours[0]);
  if (scaler_) {
    showScaled({0, 0, scaler_->targetWidth(), scaler_->targetHeight()});
  }
  pageDrawn(pixels_.data());
}
