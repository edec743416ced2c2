#pragma once

#include <string_view>

#include "services/machine.h"
#include "services/speaker_clock.h"

// A tune rung over and over, one repetition every `period`, without holding up the passes: each
// pass keeps a little more than a second of it queued ahead of the speaker, so the next pass
// finds it still sounding. It ends when it is stopped, or by itself once `longest` has passed
// since its first note: no repetition is begun that would end later.
class Ringing {
 public:
  // The tune's notes must take less than `period`; the rest of each period is silence.
  Ringing(std::string_view tune, Machine::Duration period, Machine::Duration longest);

  void start(SpeakerClock& clock);
  // Once a pass: queues the next repetitions in time, and ends the ringing when its time is up.
  void keepUp(SpeakerClock& clock);
  // Silences it at once.
  void stop(SpeakerClock& clock);
  bool ringing() const { return ringing_; }

 private:
  std::string_view tune_;
  Machine::Duration rest_;
  Machine::Duration period_;
  Machine::Duration longest_;
  bool ringing_ = false;
  Machine::Instant endsAt_{};
  Machine::Instant queuedUntil_{};
};
