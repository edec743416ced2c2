#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "display/count.h"
#include "display/face_options.h"
#include "display/ringing.h"
#include "services/machine.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"

// What a key does to a count.
enum class CountKey {
  none,           // nothing: the clock's own key test takes it
  pauseOrResume,  // Space
  beginAgain,     // R or r
};
CountKey countKeyOf(std::string_view keyText);

// The face's count from pass to pass: it begins with the first pass, takes Space and R when one
// of them is the next key, gives the digits their text, and when a timer runs out rings the
// alarm's tune, once, for a minute at most or until a key (which the pass takes). It lives
// outside the passes, so the exit question and a new start of the face leave it running.
class CountWatch {
 public:
  // With CountMode::none it counts nothing and never rings.
  CountWatch(CountMode mode, std::chrono::seconds length);

  // The pass's step before the digits, at uptime `at`: begins the count in the first pass and
  // takes a Space or an R that waits first in line. Gives the text the digits show at `at`.
  std::string takeKeys(TextConsole& console, Machine::Duration at);
  // The pass's step after the chime: starts the ringing in the pass that finds the timer run out
  // at `at`, and keeps it going.
  void ring(SpeakerClock& clock, Machine::Duration at);
  bool ringing() const { return ringing_.ringing(); }
  void stopRinging(SpeakerClock& clock) { ringing_.stop(clock); }
  // When the digits next change, for the clock's wait: Duration::max() when they stand still.
  Machine::Duration nextTurnAfter(Machine::Duration at) const { return count_.nextTurnAfter(at); }

 private:
  Count count_;
  bool begun_ = false;
  bool rang_ = false;  // since the count last began
  Ringing ringing_;
};
