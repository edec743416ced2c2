#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// An area of a picture, in its pixels.
struct PixelArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

// Adds a cell's area to the runs of cells drawn so far, which come row by row, left to right: a
// cell that goes on from the last run in its row lengthens it, so that a run is scaled as one
// area.
void addToRuns(std::vector<PixelArea>& runs, const PixelArea& cell);

// Scales a picture of 0xRRGGBB pixels to another size, larger or smaller: each pixel of the
// target is the average of the area of the source that it covers, taken in linear light. Every
// row and column of the source counts with its whole share, so a line keeps one weight wherever
// it falls: shrunk, a line one pixel thin still shows however small the picture gets, dimmer the
// less of a pixel it covers; enlarged by a factor that is not whole, each source pixel becomes
// the same width of light, its edges blended into one target pixel at most, where taking the
// nearest pixel would make some lines one pixel wide and others two. At a whole factor every
// target pixel lies within one source pixel and is exactly its colour. The top 8 bits (a
// canvas's alpha) are taken from the source as they are; the three channels below them may be
// in either order.
class PictureScaler {
 public:
  // Both sizes at least one pixel.
  PictureScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

  int targetWidth() const { return static_cast<int>(columns_.size()); }
  int targetHeight() const { return static_cast<int>(rows_.size()); }

  // Writes the target pixels of `area` into `target`, whose first element is the area's top left
  // pixel and whose rows are `stride` elements apart; `source` holds the whole source picture,
  // row after row.
  void scale(std::span<const std::uint32_t> source, const PixelArea& area,
             std::span<std::uint32_t> target, std::size_t stride) const;

  // The area of the target whose pixels cover some of `sourceArea`: what changes with it.
  PixelArea areaReached(const PixelArea& sourceArea) const;

 private:
  // The source pixels one target pixel covers, from `first` on, each with the share of the
  // target pixel's area it takes.
  struct Span {
    int first = 0;
    std::vector<float> weights;
    int end() const { return first + static_cast<int>(weights.size()); }
  };
  static std::vector<Span> spansOf(int sourceLength, int targetLength);
  // One target row of `area`, covering the source rows of `down`, written from `to` on.
  void scaleRow(std::span<const std::uint32_t> source, const Span& down, const PixelArea& area,
                std::uint32_t* to) const;
  // The targets (first and one past the last) whose spans meet the sources from `first` up to
  // but not including `end`.
  static std::pair<int, int> reached(const std::vector<Span>& spans, int first, int end);

  int sourceWidth_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
};
