#pragma once

#include <string>
#include <string_view>

#include "services/speaker_clock.h"
#include "services/text_console.h"

// What one pass takes from its time text. Only the hour is a number; the minute and second
// fields stay texts and are matched as texts.
struct TimeReading {
  int hour24 = 0;
  int hour12 = 0;
  std::string minuteTens;
  std::string minuteOnes;
  std::string secondText;
  std::string secondTens;
  std::string secondOnes;
  std::string minuteSecondText;
  bool operator==(const TimeReading&) const = default;
};

// Writes "Time: " and the time of day on row 1; gives the reading it showed, with its date.
LocalReading writeTimeLine(TextConsole& console, SpeakerClock& clock);

// Breaks an HH:MM:SS text into its fields.
TimeReading decomposeTime(std::string_view timeText);
