#include "picture/picture_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {
// The light each 8-bit level of a colour channel stands for, as sRGB defines it, from 0 to 1;
// and the points halfway between two neighbouring levels, to take light back to the nearest
// level. A level taken to light and back is the same level, so an area of one colour keeps its
// colour exactly.
struct LightLevels {
  std::array<float, 256> light{};
  std::array<float, 255> halfway{};
  // The level of the light i / steps, where the search for a level starts: no higher than the
  // level of any light from there to the next step.
  static constexpr int steps = 4096;
  std::array<std::uint8_t, steps + 1> levelAtStep{};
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
    for (std::size_t step = 0; step < made.levelAtStep.size(); ++step) {
      const float light = static_cast<float>(step) / LightLevels::steps;
      made.levelAtStep[step] = static_cast<std::uint8_t>(
          std::upper_bound(made.halfway.begin(), made.halfway.end(), light) - made.halfway.begin());
    }
    return made;
  }();
  return levels;
}

std::uint32_t levelOf(const LightLevels& levels, float light) {
  const auto step = static_cast<std::size_t>(std::clamp(light, 0.0f, 1.0f) * LightLevels::steps);
  std::uint32_t level = levels.levelAtStep[step];
  while (level < 255 && light >= levels.halfway[level]) {
    ++level;
  }
  return level;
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

namespace {
// Whether the source pixels a target pixel covers, downCount rows of acrossCount from `corner`,
// are all of one colour.
bool allOneColour(std::span<const std::uint32_t> source, std::size_t corner, std::size_t width,
                  std::size_t downCount, std::size_t acrossCount) {
  const std::uint32_t first = source[corner];
  if (downCount <= 2 && acrossCount <= 2) {
    // Enlarged, a pixel covers at most two by two: looked at without loops.
    const std::size_t right = acrossCount - 1;
    const std::size_t below = (downCount - 1) * width;
    return source[corner + right] == first && source[corner + below] == first &&
           source[corner + below + right] == first;
  }
  for (std::size_t k = 0; k < downCount; ++k) {
    for (std::size_t j = 0; j < acrossCount; ++j) {
      if (source[corner + k * width + j] != first) {
        return false;
      }
    }
  }
  return true;
}
}  // namespace

namespace {
// Whether source rows `one` and `other` are the same pixels between the columns `left` and
// `right` (not included).
bool rowsAlike(std::span<const std::uint32_t> source, std::size_t width, int one, int other,
               int left, int right) {
  const auto at = [&](int row) {
    return source.data() + static_cast<std::size_t>(row) * width + static_cast<std::size_t>(left);
  };
  return one == other ||
         std::memcmp(at(one), at(other),
                     static_cast<std::size_t>(right - left) * sizeof(std::uint32_t)) == 0;
}
}  // namespace

void PictureScaler::scale(std::span<const std::uint32_t> source, const PixelArea& area,
                          std::span<std::uint32_t> target, std::size_t stride) const {
  if (area.empty()) {
    return;
  }
  const auto width = static_cast<std::size_t>(sourceWidth_);
  const int left = columns_[static_cast<std::size_t>(area.x)].first;
  const int right = columns_[static_cast<std::size_t>(area.x + area.width - 1)].end();
  // A target row whose source rows are all alike is the first of them scaled across, exactly;
  // the next such row of the same pixels is the same again, copied rather than worked out.
  // Enlarged, most rows of the face are such a row: a block's rows are all alike.
  std::optional<int> lastRowStoodFor;
  for (int row = area.y; row < area.y + area.height; ++row) {
    const Span& down = rows_[static_cast<std::size_t>(row)];
    std::uint32_t* to = target.data() + static_cast<std::size_t>(row - area.y) * stride;
    std::optional<int> standsFor = down.first;
    for (int other = down.first + 1; other < down.end() && standsFor; ++other) {
      if (!rowsAlike(source, width, down.first, other, left, right)) {
        standsFor.reset();
      }
    }
    if (standsFor && lastRowStoodFor &&
        rowsAlike(source, width, *lastRowStoodFor, *standsFor, left, right)) {
      std::memcpy(to, to - stride, static_cast<std::size_t>(area.width) * sizeof(std::uint32_t));
      continue;
    }
    scaleRow(source, down, area, to);
    lastRowStoodFor = standsFor;
  }
}

void PictureScaler::scaleRow(std::span<const std::uint32_t> source, const Span& down,
                             const PixelArea& area, std::uint32_t* to) const {
  const LightLevels& levels = lightLevels();
  const auto width = static_cast<std::size_t>(sourceWidth_);
  for (int column = 0; column < area.width; ++column) {
    const Span& across = columns_[static_cast<std::size_t>(area.x + column)];
    const std::size_t corner =
        static_cast<std::size_t>(down.first) * width + static_cast<std::size_t>(across.first);
    // Most pixels cover source pixels of one colour (the black, a block's inside): that colour
    // is the average, exactly, and needs no light.
    const std::uint32_t first = source[corner];
    const std::size_t downCount = down.weights.size();
    const std::size_t acrossCount = across.weights.size();
    if (allOneColour(source, corner, width, downCount, acrossCount)) {
      to[column] = first;
      continue;
    }
    std::array<float, 3> light{};
    for (std::size_t k = 0; k < downCount; ++k) {
      for (std::size_t j = 0; j < acrossCount; ++j) {
        const std::uint32_t pixel = source[corner + k * width + j];
        const float share = down.weights[k] * across.weights[j];
        light[0] += share * levels.light[(pixel >> 16) & 0xFFu];
        light[1] += share * levels.light[(pixel >> 8) & 0xFFu];
        light[2] += share * levels.light[pixel & 0xFFu];
      }
    }
    to[column] = (first & 0xFF000000u) | levelOf(levels, light[0]) << 16 |
                 levelOf(levels, light[1]) << 8 | levelOf(levels, light[2]);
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

void addToRuns(std::vector<PixelArea>& runs, const PixelArea& cell) {
  if (!runs.empty() && runs.back().y == cell.y && runs.back().x + runs.back().width == cell.x) {
    runs.back().width += cell.width;
  } else {
    runs.push_back(cell);
  }
}
