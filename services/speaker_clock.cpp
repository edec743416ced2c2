#include "services/speaker_clock.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "services/cp437.h"
#include "services/fatal.h"

namespace {
using std::chrono::nanoseconds;

constexpr nanoseconds second = std::chrono::seconds(1);
constexpr nanoseconds day = std::chrono::hours(24);
// More than the few buffers an audio device plays ahead of time (SDL's disk driver, which runs a
// little fast, gains about 70 ms over the farewell's tones).
constexpr nanoseconds handOverLead = std::chrono::milliseconds(120);

// The clock tick is 1/18.2 of a second.
nanoseconds ticksToDuration(std::int64_t ticks) {
  return nanoseconds((ticks * 5'000'000'000 + 45) / 91);
}
}  // namespace

std::string timeTextFor(nanoseconds sinceMidnight) {
  // Half a second or more counts up, so the text turns at each half second of the clock.
  const std::int64_t rounded = ((sinceMidnight + second / 2) % day + day) % day / second;
  const auto twoDigits = [](std::int64_t value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  return twoDigits(rounded / 3600) + ":" + twoDigits(rounded / 60 % 60) + ":" +
         twoDigits(rounded % 60);
}

nanoseconds untilNextTimeText(nanoseconds sinceMidnight) {
  const nanoseconds intoSecond = ((sinceMidnight + second / 2) % second + second) % second;
  return second - intoSecond;
}

void SpeakerClock::waitUntil(Machine::Instant moment) {
  while (machine_.now() < moment) {
    machine_.waitUntil(moment);
  }
}

void SpeakerClock::waitForSoundToEnd() { waitUntil(soundEndsAt_); }

void SpeakerClock::playTone(int frequency, int ticks) {
  if (frequency < 37 || frequency > 32767 || ticks < 0 || ticks > 65535) {
    illegalFunctionCall();
  }
  if (ticks == 0) {
    silence();
    return;
  }
  // The speaker plays ahead of this thread by a buffer or two; handed over only once the tone
  // before it had ended, a tone would follow a short gap of silence. So it is queued a little
  // early, behind the one that still sounds, and the call returns when that one ends.
  waitUntil(soundEndsAt_ - handOverLead);
  const Machine::Instant startsAt = std::max(machine_.now(), soundEndsAt_);
  const nanoseconds length = ticksToDuration(ticks);
  if (!muted_) {
    machine_.queueSound(frequency, length);
  }
  waitForSoundToEnd();
  soundEndsAt_ = startsAt + length;
}

void SpeakerClock::queueTune(std::string_view tune, bool audible) {
  const auto notes = parseTune(tune, tuneSettings_);
  if (!notes) {
    illegalFunctionCall();
  }
  // The notes follow whatever still sounds.
  const Machine::Instant now = machine_.now();
  Machine::Instant endsAt = soundEndsAt_ > now ? soundEndsAt_ : now;
  for (const TuneNote& note : *notes) {
    if (audible) {
      machine_.queueSound(note.frequency, note.sounding);
      machine_.queueSound(0, note.rest);
    }
    endsAt += note.sounding + note.rest;
  }
  soundEndsAt_ = endsAt;
}

void SpeakerClock::playTune(std::string_view tune) {
  queueTune(tune, !muted_);
  waitForSoundToEnd();
}

Machine::Instant SpeakerClock::startTune(std::string_view tune, Machine::Duration restAfter) {
  queueTune(tune, true);
  if (restAfter > Machine::Duration{}) {
    machine_.queueSound(0, restAfter);
    soundEndsAt_ += restAfter;
  }
  return soundEndsAt_;
}

void SpeakerClock::silence() {
  machine_.silence();
  soundEndsAt_ = machine_.now();
}

void SpeakerClock::pauseSeconds(int seconds) {
  if (seconds < 0 || seconds > 65535) {
    illegalFunctionCall();
  }
  const std::size_t keysBefore = console_.keysWaiting();
  const bool untilKeyOnly = seconds == 0;
  const Machine::Instant deadline =
      untilKeyOnly ? Machine::Instant::max()
                   : machine_.now() + ticksToDuration((std::int64_t{seconds} * 182 + 5) / 10);
  while (console_.keysWaiting() <= keysBefore && machine_.now() < deadline) {
    machine_.waitUntil(deadline);
  }
}

std::string SpeakerClock::timeOfDay() { return readLocalTime().timeText; }

LocalReading SpeakerClock::readLocalTime() {
  const Machine::LocalTime local = machine_.localTime();
  lastTimeText_ = timeTextFor(local.sinceMidnight);
  return {lastTimeText_, local.date, local.nearestSecond};
}

std::optional<LocalReading> SpeakerClock::readZoneTime(const std::string& zone,
                                                       std::chrono::sys_seconds at) {
  const std::optional<Machine::LocalTime> local = machine_.timeInZone(zone, at);
  if (!local) {
    return std::nullopt;
  }
  return LocalReading{timeTextFor(local->sinceMidnight), local->date, local->nearestSecond};
}

std::string SpeakerClock::dateText(const LocalDate& date, DateForm form) {
  if (std::optional<std::string> text = cp437TextOfUtf8(machine_.dateText(date, form))) {
    return *std::move(text);
  }
  // Words the face cannot spell (Cyrillic, Greek, Japanese) become the date in numbers, which
  // every language reads, rather than a word with a '?' for each letter.
  std::array<char, 32> numbers{};
  std::snprintf(numbers.data(), numbers.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
  return numbers.data();
}

void SpeakerClock::endProgram() {
  machine_.silence();
  machine_.exitProgram(0);
  std::abort();  // exitProgram does not return
}

void SpeakerClock::waitForChange(Machine::Duration uptimeDue) {
  // A pass that ran long (the chime takes 0.9 s) may already have been overtaken by the clock;
  // then there is something new to show at once.
  const Machine::Duration sinceMidnight = machine_.sinceLocalMidnight();
  if (timeTextFor(sinceMidnight) != lastTimeText_) {
    return;
  }
  Machine::Duration wait = untilNextTimeText(sinceMidnight);
  if (uptimeDue != Machine::Duration::max()) {
    // The uptime is read before the steady clock the wait is measured on, so the wait cannot
    // end before the second it is for.
    const Machine::Duration untilDue = uptimeDue - machine_.uptime();
    if (untilDue <= Machine::Duration{}) {
      return;
    }
    wait = std::min(wait, untilDue);
  }
  machine_.waitUntil(machine_.now() + wait);
}

void SpeakerClock::waitForKey() {
  while (!console_.keyWaiting()) {
    machine_.waitUntil(Machine::Instant::max());
  }
}
