#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "services/machine.h"
#include "services/text_console.h"
#include "services/tune.h"

// The 8-character HH:MM:SS of a span since midnight, rounded to the nearest second, with the
// carry into minutes and hours and the wrap after 23:59:59.
std::string timeTextFor(std::chrono::nanoseconds sinceMidnight);

// How long until the rounded time of day next changes: at each half second of the clock.
std::chrono::nanoseconds untilNextTimeText(std::chrono::nanoseconds sinceMidnight);

// One reading of the local clock: the time of day as timeOfDay gives it, the date of the same
// rounded second, and that second as an instant.
struct LocalReading {
  std::string timeText;
  LocalDate date;
  std::chrono::sys_seconds instant{};
};

// The clock's speaker, pauses, time of day and end of the program.
class SpeakerClock {
 public:
  // `muted` silences what plays through playTone and playTune, the chime and the dialog's tones,
  // which keep their timing all the same; a tune started with startTune, an alarm's, still sounds.
  SpeakerClock(Machine& machine, TextConsole& console, bool muted = false)
      : machine_(machine), console_(console), muted_(muted) {}

  // Waits for all earlier sound, starts the tone and returns; 0 ticks silences at once.
  void playTone(int frequency, int ticks);
  // Plays a tune text and returns when its last note has ended.
  void playTune(std::string_view tune);
  // Queues a tune text behind whatever still sounds, then `restAfter` of silence, and returns at
  // once: when all of it will have played.
  Machine::Instant startTune(std::string_view tune, Machine::Duration restAfter = {});
  // Whether the chime and the dialog's tones are silenced (--mute).
  bool muted() const { return muted_; }
  // Drops every sound queued and stops the one that plays.
  void silence();
  // Waits 18.2 ticks a second, rounded, or until a key arrives (it stays queued); 0 waits for a
  // key only.
  void pauseSeconds(int seconds);
  std::string timeOfDay();
  // timeOfDay, with the date of the same reading.
  LocalReading readLocalTime();
  // The time and the date in another zone at the instant of a reading, by that zone's own rules;
  // nothing when the machine knows no such zone.
  std::optional<LocalReading> readZoneTime(const std::string& zone, std::chrono::sys_seconds at);
  // A date in the words of the user's language, in code page 437; in numbers (2027-01-03) where
  // the words have a letter the code page lacks.
  std::string dateText(const LocalDate& date, DateForm form);
  // The steady clock, on which every wait and sound is measured.
  Machine::Instant now() { return machine_.now(); }
  // The clock that counts on while the machine sleeps, on which a count of time is kept.
  Machine::Duration uptime() { return machine_.uptime(); }
  [[noreturn]] void endProgram();

  // The clock's idle: blocks until a new key, a resize, or until timeOfDay would give another
  // value than it last gave; and, when `uptimeDue` is given, until uptime reaches it (a count's
  // next second). Returns at once when either has already come.
  void waitForChange(Machine::Duration uptimeDue = Machine::Duration::max());
  // Blocks until a key is waiting; returns at once when one already is.
  void waitForKey();

 private:
  void waitUntil(Machine::Instant moment);
  void waitForSoundToEnd();
  // Queues a tune's notes behind what still sounds, or only counts their time when not audible.
  void queueTune(std::string_view tune, bool audible);

  Machine& machine_;
  TextConsole& console_;
  bool muted_ = false;
  Machine::Instant soundEndsAt_{};
  TuneSettings tuneSettings_{};
  std::string lastTimeText_;
};
