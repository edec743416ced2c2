#include "picture/picture_shrink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {
// The light each 8-bit level of a colour channel stands for, as sRGB defines it, from 0 to 1;
// and the points halfway between two neighbouring levels, to take light back to the nearest
// level. A level taken to light and back is the same level, so an area of one colour keeps its
// colour exactly.
struct LightLevels {
  std::array<float, 256> light{};
  std::array<float, 255> halfway{};
};

const LightLevels& lightLevels() {
  static const LightLevels levels = [] {
    LightLevels made;
    for (std::size_t level = 0; level < made.light.size(); ++level) {
      const double value = static_cast<double>(level) / 255.0;
      made.light[level] = static_cast<float>(
          value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
    }
    for (std::size_t level = 0; level < made.halfway.size(); ++level) {
      made.halfway[level] = (made.light[level] + made.light[level + 1]) / 2;
    }
    return made;
  }();
  return levels;
}

std::uint32_t levelOf(const LightLevels& levels, float light) {
  return static_cast<std::uint32_t>(
      std::upper_bound(levels.halfway.begin(), levels.halfway.end(), light) -
      levels.halfway.begin());
}
}  // namespace

PictureShrinker::PictureShrinker(int sourceWidth, int sourceHeight, int targetWidth,
                                 int targetHeight)
    : sourceWidth_(sourceWidth),
      columns_(spansOf(sourceWidth, targetWidth)),
      rows_(spansOf(sourceHeight, targetHeight)) {}

// Target pixel i covers the source from i * source / target to (i + 1) * source / target; in
// units of 1 / target every edge is a whole number, so the shares are exact fractions.
std::vector<PictureShrinker::Span> PictureShrinker::spansOf(int sourceLength, int targetLength) {
  std::vector<Span> spans(static_cast<std::size_t>(targetLength));
  for (int i = 0; i < targetLength; ++i) {
    const long start = static_cast<long>(i) * sourceLength;
    const long end = start + sourceLength;
    Span& span = spans[static_cast<std::size_t>(i)];
    span.first = static_cast<int>(start / targetLength);
    const int last = static_cast<int>((end - 1) / targetLength);
    for (int j = span.first; j <= last; ++j) {
      const long covered = std::min(static_cast<long>(j + 1) * targetLength, end) -
                           std::max(static_cast<long>(j) * targetLength, start);
      span.weights.push_back(static_cast<float>(covered) / static_cast<float>(sourceLength));
    }
  }
  return spans;
}

void PictureShrinker::shrink(std::span<const std::uint32_t> source, std::span<std::uint32_t> target,
                             int firstRow, int endRow) const {
  const LightLevels& levels = lightLevels();
  const auto width = static_cast<std::size_t>(sourceWidth_);
  // One row of the target at the source's width: red, green and blue light of each pixel.
  std::vector<float> line(3 * width);
  for (int row = firstRow; row < endRow; ++row) {
    std::fill(line.begin(), line.end(), 0.0f);
    const Span& down = rows_[static_cast<std::size_t>(row)];
    for (std::size_t k = 0; k < down.weights.size(); ++k) {
      const std::size_t from = (static_cast<std::size_t>(down.first) + k) * width;
      const float share = down.weights[k];
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = source[from + x];
        line[3 * x] += share * levels.light[(pixel >> 16) & 0xFFu];
        line[3 * x + 1] += share * levels.light[(pixel >> 8) & 0xFFu];
        line[3 * x + 2] += share * levels.light[pixel & 0xFFu];
      }
    }
    const std::size_t to = static_cast<std::size_t>(row) * columns_.size();
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      const Span& across = columns_[column];
      std::array<float, 3> light{};
      for (std::size_t k = 0; k < across.weights.size(); ++k) {
        const std::size_t x = static_cast<std::size_t>(across.first) + k;
        for (std::size_t channel = 0; channel < 3; ++channel) {
          light[channel] += across.weights[k] * line[3 * x + channel];
        }
      }
      target[to + column] = levelOf(levels, light[0]) << 16 | levelOf(levels, light[1]) << 8 |
                            levelOf(levels, light[2]);
    }
  }
}

std::pair<int, int> PictureShrinker::rowsReached(int firstSourceRow, int endSourceRow) const {
  int first = targetHeight();
  int end = 0;
  for (int row = 0; row < targetHeight(); ++row) {
    const Span& down = rows_[static_cast<std::size_t>(row)];
    const int downEnd = down.first + static_cast<int>(down.weights.size());
    if (down.first < endSourceRow && downEnd > firstSourceRow) {
      first = std::min(first, row);
      end = row + 1;
    }
  }
  return first < end ? std::pair{first, end} : std::pair{0, 0};
}
