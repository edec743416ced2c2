#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Shrinks a picture of 0xRRGGBB pixels to a smaller size: each pixel of the smaller picture is the
// average of the area of the larger one that it covers, taken in linear light. Every row and
// column of the larger picture counts, so a line one pixel thin still shows however small the
// picture gets, dimmer the less of a pixel it covers, rather than coming and going with the size.
class PictureShrinker {
 public:
  // Both sizes at least one pixel; the target no larger than the source either way.
  PictureShrinker(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

  int targetWidth() const { return static_cast<int>(columns_.size()); }
  int targetHeight() const { return static_cast<int>(rows_.size()); }

  // Writes the target's rows from `firstRow` up to but not including `endRow`; `target` holds
  // the whole target picture, row after row.
  void shrink(std::span<const std::uint32_t> source, std::span<std::uint32_t> target, int firstRow,
              int endRow) const;

  // The target rows (first, end) that the source rows from `firstSourceRow` up to but not
  // including `endSourceRow` reach.
  std::pair<int, int> rowsReached(int firstSourceRow, int endSourceRow) const;

 private:
  // The source pixels one target pixel covers, from `first` on, each with the share of the
  // target pixel's area it takes.
  struct Span {
    int first = 0;
    std::vector<float> weights;
  };
  static std::vector<Span> spansOf(int sourceLength, int targetLength);

  int sourceWidth_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
};
