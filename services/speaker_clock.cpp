#include "services/speaker_clock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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
    machine_.silence();
    soundEndsAt_ = machine_.now();
    return;
  }
  // The speaker plays ahead of this thread by a buffer or two; handed over only once the tone
  // before it had ended, a tone would follow a short gap of silence. So it is queued a little
  // early, behind the one that still sounds, and the call returns when that one ends.
  waitUntil(soundEndsAt_ - handOverLead);
  const Machine::Instant startsAt = std::max(machine_.now(), soundEndsAt_);
  const nanoseconds length = ticksToDuration(ticks);
  machine_.queueSound(frequency, length);
  waitForSoundToEnd();
  soundEndsAt_ = startsAt + length;
}

void SpeakerClock::playTune(std::string_view tune) {
  const auto notes = parseTune(tune, tuneSettings_);
  if (!notes) {
    illegalFunctionCall();
  }
  // The notes follow whatever still sounds; the tune returns once its last note is over.
  const Machine::Instant now = machine_.now();
  Machine::Instant endsAt = soundEndsAt_ > now ? soundEndsAt_ : now;
  for (const TuneNote& note : *notes) {
    machine_.queueSound(note.frequency, note.sounding);
    machine_.queueSound(0, note.rest);
    endsAt += note.sounding + note.rest;
  }
  soundEndsAt_ = endsAt;
  waitForSoundToEnd();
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

std::string SpeakerClock::timeOfDay() {
  lastTimeText_ = timeTextFor(machine_.sinceLocalMidnight());
  return lastTimeText_;
}

void SpeakerClock::endProgram() {
  machine_.silence();
  machine_.exitProgram(0);
  std::abort();  // exitProgram does not return
}

void SpeakerClock::waitForChange() {
  // A pass that ran long (the chime takes 0.9 s) may already have been overtaken by the clock;
  // then there is something new to show at once.
  const Machine::Duration sinceMidnight = machine_.sinceLocalMidnight();
  if (timeTextFor(sinceMidnight) != lastTimeText_) {
    return;
  }
  machine_.waitUntil(machine_.now() + untilNextTimeText(sinceMidnight));
}

void SpeakerClock::waitForKey() {
  while (!console_.keyWaiting()) {
    machine_.waitUntil(Machine::Instant::max());
  }
}
