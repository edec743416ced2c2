#pragma once

#include <chrono>
#include <optional>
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

// How a count's digits show at an instant: in their colour while it runs; in another while it is
// paused, so that a count that stands still is not taken for one that runs; and once a timer has
// run out, flashing (lit half a second, then blank half a second) until a key, so that its end is
// seen even where nothing sounds.
enum class CountLook { running, paused, finishedLit, finishedDark };

// The colour of a count's digits for a look other than blank: a paused count's are dark grey, or
// light grey where dark grey is their own colour.
int countDigitColour(CountLook look, int ownColour);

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
  // Whether a run-out timer's digits flash, as they do until a key.
  bool flashing() const { return finishedAt_.has_value(); }
  // A key stops the ringing and the flashing both.
  void stopRinging(SpeakerClock& clock);
  CountLook lookAt(Machine::Duration at) const;
  // When the digits next change, for the clock's wait, their flashing included: Duration::max()
  // when they stand still.
  Machine::Duration nextTurnAfter(Machine::Duration at) const;

 private:
  Count count_;
  bool begun_ = false;
  bool rang_ = false;                            // since the count last began
  std::optional<Machine::Duration> finishedAt_;  // when the timer ran out, while it flashes
  Ringing ringing_;
};
