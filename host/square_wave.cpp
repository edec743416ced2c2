#include "host/square_wave.h"

#include <algorithm>

namespace {
// Loud enough to hear, well short of full scale, so a square wave does not blare.
constexpr std::int64_t amplitude = 6000;
// A tone rises from and falls back to zero over about 3 ms; a hard edge would click.
constexpr std::int64_t fadeMicroseconds = 3000;

// The sample count of a span, to the nearest sample, without overflowing for any span.
std::int64_t samplesFor(std::chrono::nanoseconds length, std::int64_t rate) {
  constexpr std::int64_t perSecond = 1'000'000'000;
  const std::int64_t ns = length.count();
  return ns / perSecond * rate + (ns % perSecond * rate + perSecond / 2) / perSecond;
}
}  // namespace

void SquareWave::queue(int frequency, std::chrono::nanoseconds length) {
  if (length.count() <= 0) {
    return;
  }
  const std::int64_t samples = samplesFor(length, sampleRate_);
  if (samples <= 0) {
    return;
  }
  const std::lock_guard lock(mutex_);
  segments_.push_back(Segment{frequency, samples});
}

void SquareWave::clear() {
  const std::lock_guard lock(mutex_);
  segments_.clear();
  position_ = 0;
}

bool SquareWave::idle() const {
  const std::lock_guard lock(mutex_);
  return segments_.empty();
}

void SquareWave::render(std::int16_t* out, std::size_t count) {
  const std::int64_t rate = sampleRate_;
  const std::int64_t fadeLimit = rate * fadeMicroseconds / 1'000'000;
  std::size_t filled = 0;
  while (filled < count) {
    // Take the piece of the front segment that fits, and move the queue on, under the lock;
    // the samples themselves are made outside it, so the program's thread never waits on them.
    Segment segment;
    std::int64_t start = 0;
    std::size_t take = 0;
    {
      const std::lock_guard lock(mutex_);
      if (segments_.empty()) {
        break;
      }
      segment = segments_.front();
      start = position_;
      const std::int64_t left = segment.samples - position_;
      take = static_cast<std::size_t>(
          std::min<std::int64_t>(left, static_cast<std::int64_t>(count - filled)));
      position_ += static_cast<std::int64_t>(take);
      if (position_ >= segment.samples) {
        segments_.pop_front();
        position_ = 0;
      }
    }
    std::int16_t* piece = out + filled;
    filled += take;
    if (segment.frequency <= 0) {
      std::fill(piece, piece + take, std::int16_t{0});
      continue;
    }
    // A tone too short for two whole fades fades over half its length at each side.
    const std::int64_t fade = std::min(fadeLimit, segment.samples / 2);
    const std::int64_t frequency = segment.frequency;
    for (std::size_t i = 0; i < take; ++i) {
      const std::int64_t n = start + static_cast<std::int64_t>(i);
      // The phase in 1/rate of a cycle; only n modulo the rate matters, which keeps the
      // product small for any tone length and any frequency.
      const std::int64_t phase = n % rate * frequency % rate;
      const std::int64_t level = phase * 2 < rate ? amplitude : -amplitude;
      const std::int64_t edge = std::min({n, segment.samples - 1 - n, fade});
      const std::int64_t value = fade > 0 ? level * edge / fade : 0;
      piece[i] = static_cast<std::int16_t>(value);
    }
  }
  std::fill(out + filled, out + count, std::int16_t{0});
}
