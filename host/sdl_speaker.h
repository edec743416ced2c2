#pragma once

#include <chrono>
#include <optional>

#include "host/square_wave.h"

// Plays the sound queue through SDL2 audio. The device is opened only while something sounds,
// so an idle clock costs no audio wake-ups; without a device everything stays silent and the
// timing, which the caller keeps, is unchanged.
class SdlSpeaker {
 public:
  explicit SdlSpeaker(bool muted);
  ~SdlSpeaker();
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void queue(int frequency, std::chrono::nanoseconds length);
  void silence();
  // Closes the device once the queue has been empty for a while; the caller runs it when idle.
  void closeWhenIdle();

 private:
  bool openDevice();
  void closeDevice();

  bool available_ = false;
  unsigned deviceId_ = 0;
  SquareWave wave_;
  std::optional<std::chrono::steady_clock::time_point> idleSince_;
  bool openFailed_ = false;
  std::chrono::steady_clock::time_point openFailedAt_{};
};
