#pragma once

#include <chrono>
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

// The clock's speaker, pauses, time of day and end of the program.
class SpeakerClock {
 public:
  SpeakerClock(Machine& machine, TextConsole& console) : machine_(machine), console_(console) {}

  // Waits for all earlier sound, starts the tone and returns; 0 ticks silences at once.
  void playTone(int frequency, int ticks);
  // Plays a tune text and returns when its last note has ended.
  void playTune(std::string_view tune);
  // Waits 18.2 ticks a second, rounded, or until a key arrives (it stays queued); 0 waits for a
  // key only.
  void pauseSeconds(int seconds);
  std::string timeOfDay();
  [[noreturn]] void endProgram();

  // The clock's idle: blocks until a new key, a resize, or until timeOfDay would give another
  // value than it last gave.
  void waitForChange();
  // Blocks until a key is waiting; returns at once when one already is.
  void waitForKey();

 private:
  void waitUntil(Machine::Instant moment);
  void waitForSoundToEnd();

  Machine& machine_;
  TextConsole& console_;
  Machine::Instant soundEndsAt_{};
  TuneSettings tuneSettings_{};
  std::string lastTimeText_;
};
