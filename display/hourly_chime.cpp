#include "display/hourly_chime.h"

namespace {
// G, G, E flat in octave 3: 784 Hz for 0.2 s twice, then 622 Hz for 0.5 s.
constexpr std::string_view chimeTune = "T60 o3  L20 Gg L8 E-";
}  // namespace

void playHourlyChime(SpeakerClock& clock, std::string_view minuteSecondText) {
  // Nothing remembers that the chime has sounded: every pass that reads HH:00:00 plays it.
  if (minuteSecondText == "00:00") {
    clock.playTune(chimeTune);
  }
}

void startHourlyChime(SpeakerClock& clock, const TimeReading& reading, int& chimedHour) {
  if (reading.minuteSecondText == "00:00" && reading.hour24 != chimedHour) {
    chimedHour = reading.hour24;
    if (!clock.muted()) {
      clock.startTune(chimeTune);
    }
  }
}
