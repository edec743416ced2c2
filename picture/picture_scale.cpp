#include "picture/picture_scale.h"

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

PictureScaler::PictureScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sourceWidth_(sourceWidth),
      columns_(spansOf(sourceWidth, targetWidth)),
      rows_(spansOf(sourceHeight, targetHeight)) {}

// Target pixel i covers the source from i * source / target to (i + 1) * source / target; in
// units of 1 / target every edge is a whole number, so the shares are exact fractions.
std::vector<PictureScaler::Span> PictureScaler::spansOf(int sourceLength, int targetLength) {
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

void PictureScaler::scale(std::span<const std::uint32_t> source, const PixelArea& area,
                          std::span<std::uint32_t> target, std::size_t stride) const {
  if (area.empty()) {
    return;
  }
  const LightLevels& levels = lightLevels();
  const auto width = static_cast<std::size_t>(sourceWidth_);
  const Span& leftmost = columns_[static_cast<std::size_t>(area.x)];
  const Span& rightmost = columns_[static_cast<std::size_t>(area.x + area.width - 1)];
  const auto firstX = static_cast<std::size_t>(leftmost.first);
  const auto endX = static_cast<std::size_t>(rightmost.end());
  // One row of the target at the source's width, for the source columns the area covers: red,
  // green and blue light of each pixel.
  std::vector<float> line;
  line.resize(3 * (endX - firstX));
  for (int row = area.y; row < area.y + area.height; ++row) {
    std::fill(line.begin(), line.end(), 0.0f);
    const Span& down = rows_[static_cast<std::size_t>(row)];
    for (std::size_t k = 0; k < down.weights.size(); ++k) {
      const std::size_t from = (static_cast<std::size_t>(down.first) + k) * width;
      const float share = down.weights[k];
      for (std::size_t x = firstX; x < endX; ++x) {
        const std::uint32_t pixel = source[from + x];
        float* const light = &line[3 * (x - firstX)];
        light[0] += share * levels.light[(pixel >> 16) & 0xFFu];
        light[1] += share * levels.light[(pixel >> 8) & 0xFFu];
        light[2] += share * levels.light[pixel & 0xFFu];
      }
    }
    const std::uint32_t topBits =
        source[static_cast<std::size_t>(down.first) * width + firstX] & 0xFF000000u;
    const std::size_t to = static_cast<std::size_t>(row - area.y) * stride;
    for (int column = 0; column < area.width; ++column) {
      const Span& across = columns_[static_cast<std::size_t>(area.x + column)];
      std::array<float, 3> light{};
      for (std::size_t k = 0; k < across.weights.size(); ++k) {
        const std::size_t x = static_cast<std::size_t>(across.first) + k - firstX;
        for (std::size_t channel = 0; channel < 3; ++channel) {
          light[channel] += across.weights[k] * line[3 * x + channel];
        }
      }
      target[to + static_cast<std::size_t>(column)] = topBits | levelOf(levels, light[0]) << 16 |
                                                      levelOf(levels, light[1]) << 8 |
                                                      levelOf(levels, light[2]);
    }
  }
}

std::pair<int, int> PictureScaler::reached(const std::vector<Span>& spans, int first, int end) {
  // The spans go on along the source as the targets do: both ends only ever grow.
  const auto from = std::partition_point(spans.begin(), spans.end(),
                                         [first](const Span& span) { return span.end() <= first; });
  const auto to =
      std::partition_point(from, spans.end(), [end](const Span& span) { return span.first < end; });
  return {static_cast<int>(from - spans.begin()), static_cast<int>(to - spans.begin())};
}

PixelArea PictureScaler::areaReached(const PixelArea& sourceArea) const {
  if (sourceArea.empty()) {
    return {};
  }
  const auto [left, right] = reached(columns_, sourceArea.x, sourceArea.x + sourceArea.width);
  const auto [top, bottom] = reached(rows_, sourceArea.y, sourceArea.y + sourceArea.height);
  if (left >= right || top >= bottom) {
    return {};
  }
  return {left, top, right - left, bottom - top};
}
