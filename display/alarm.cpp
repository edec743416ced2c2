#include "display/alarm.h"

#include <string_view>

#include "display/text_ops.h"

namespace {
// The opening of Grieg's "Morning Mood", which people know from mornings: G E D C D E twice, in
// eighths at tempo 150 with the last E held, 784 Hz down to 523 Hz. It is not the chime's G G E
// flat. 2.6 s of notes, then 1.4 s of silence, fifteen times in the minute.
constexpr std::string_view alarmTune = "T150 O3 L8 GEDCDE GEDCD E4";
constexpr Machine::Duration alarmPeriod = std::chrono::seconds(4);
constexpr Machine::Duration longestRinging = std::chrono::minutes(1);

AlarmReading alarmReadingOf(const LocalReading& reading) {
  const std::string_view text = reading.timeText;
  const int hours = leadingValue(text.substr(0, 2));
  const int minutes = leadingValue(text.substr(3, 2));
  const int seconds = leadingValue(text.substr(6, 2));
  return {reading.date, (hours * 60 + minutes) * 60 + seconds};
}
}  // namespace

bool alarmStartsNow(AlarmTime alarm, const std::optional<AlarmReading>& previous,
                    const AlarmReading& current, const std::optional<LocalDate>& lastRang) {
  const int alarmSecond = (alarm.hour * 60 + alarm.minute) * 60;
  if (!previous || lastRang == current.date || current.secondOfDay < alarmSecond) {
    return false;
  }
  const bool reachedBefore = previous->date == current.date && previous->secondOfDay >= alarmSecond;
  return !reachedBefore;
}

AlarmWatch::AlarmWatch(std::optional<AlarmTime> time)
    : time_(time), ringing_(alarmTune, alarmPeriod, longestRinging) {}

void AlarmWatch::step(TextConsole& console, SpeakerClock& clock, const LocalReading& reading) {
  if (!time_) {
    return;
  }
  ringing_.keepUp(clock);
  const AlarmReading current = alarmReadingOf(reading);
  if (alarmStartsNow(*time_, previous_, current, lastRang_)) {
    lastRang_ = current.date;
    ringing_.start(clock);
  }
  previous_ = current;
  // Started first: a key that arrived as the pass began stops the alarm rather than reaching the
  // key test, where an Esc would ask the question behind a round of the tune.
  if (ringing_.ringing() && console.keyWaiting()) {
    console.readKey();
    ringing_.stop(clock);
  }
}
