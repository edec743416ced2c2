#pragma once

#include <optional>
#include <string>

#include "services/machine.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"

// The date on the Time line's row, ending at column 79 in the time's colour: the weekday, day,
// month and year in the user's words, or the short form where those would come closer than one
// blank to what stands before them, or nothing where neither fits. The texts are asked for only
// when the date is not the one they were made for.
class DateLine {
 public:
  // `firstFree` is the first column after what the row shows before the date.
  void draw(TextConsole& console, SpeakerClock& clock, const LocalDate& date, int firstFree);

 private:
  std::optional<LocalDate> madeFor_;
  std::string full_;
  std::string brief_;
};
