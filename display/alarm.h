#pragma once

#include <optional>
#include <string_view>

#include "display/face_options.h"
#include "display/ringing.h"
#include "services/machine.h"
#include "services/speaker_clock.h"

// The opening of Grieg's "Morning Mood", which people know from mornings: G E D C D E twice, in
// eighths at tempo 150 with the last E held, 784 Hz down to 523 Hz. It is not the chime's G G E
// flat. 2.6 s of notes, then 1.4 s of silence, fifteen times in the minute. The timer rings it
// too.
inline constexpr std::string_view alarmTune = "T150 O3 L8 GEDCDE GEDCD E4";
inline constexpr Machine::Duration alarmPeriod = std::chrono::seconds(4);
inline constexpr Machine::Duration longestRinging = std::chrono::minutes(1);

// What the alarm takes from one pass's reading of the clock.
struct AlarmReading {
  LocalDate date;
  int secondOfDay = 0;  // 0 to 86399, as the Time line reads it
  bool operator==(const AlarmReading&) const = default;
};

// Whether the alarm starts ringing in the pass that reads `current`. It does when this pass is the
// first of its day to have reached the alarm's minute, that is when the pass before it (of the
// same day) had not, and it has not rung on this day yet. So on a night the clocks skip the
// minute it rings at the first time after it (03:00:00 for 02:30 when 02:00 jumps to 03:00); on
// the night they go back it rings once; a clock started after the minute waits for the next day,
// as there is no pass before its first; and a wall clock set back before the minute rings again
// only on another day.
bool alarmStartsNow(AlarmTime alarm, const std::optional<AlarmReading>& previous,
                    const AlarmReading& current, const std::optional<LocalDate>& lastRang);

// The alarm of the face: from each pass's reading it starts ringing its tune when its minute has
// come, every day once, for a minute at most. While it rings, a key stops it and does nothing
// else: the pass takes that key (and stops whatever else rings with it).
class AlarmWatch {
 public:
  // With no time it never rings.
  explicit AlarmWatch(std::optional<AlarmTime> time);

  // The pass's step, after the chime: keeps the ringing going, or starts it.
  void step(SpeakerClock& clock, const LocalReading& reading);
  bool ringing() const { return ringing_.ringing(); }
  void stopRinging(SpeakerClock& clock) { ringing_.stop(clock); }

 private:
  std::optional<AlarmTime> time_;
  std::optional<AlarmReading> previous_;
  std::optional<LocalDate> lastRang_;
  Ringing ringing_;
};
