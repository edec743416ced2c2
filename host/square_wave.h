#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

// The sound queue the audio callback plays: square-wave tones and rests, one after another, at
// a fixed sample rate, with a short fade at each edge of a tone so that notes do not click.
// Filled by the program's thread, emptied by the audio thread.
class SquareWave {
 public:
  explicit SquareWave(int sampleRate = 48000) : sampleRate_(sampleRate) {}

  void queue(int frequency, std::chrono::nanoseconds length);  // frequency 0 is a rest
  void clear();
  bool idle() const;
  // Fills count samples (mono, signed 16-bit); silence once the queue is empty.
  void render(std::int16_t* out, std::size_t count);

 private:
  struct Segment {
    int frequency = 0;
    std::int64_t samples = 0;
  };
  int sampleRate_;
  mutable std::mutex mutex_;
  std::deque<Segment> segments_;
  std::int64_t position_ = 0;  // samples played of the front segment
};
