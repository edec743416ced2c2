#include "display/alarm.h"

#include <string_view>

#include "display/text_ops.h"

namespace {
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

void AlarmWatch::step(SpeakerClock& clock, const LocalReading& reading) {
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
}
