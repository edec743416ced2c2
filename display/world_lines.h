#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "display/face_options.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"

// The world clock: a line for each zone asked for, in the rows between the rule under the big
// digits and the bottom rule, left of the day-half word. Each holds the zone's label, its time in
// the face's dial (minutes only) and, where its date is not that of the face's own reading, its
// weekday. The lines are worked out from the instant of the face's reading when its minute is
// not the one they were made for, and otherwise drawn again as they were.
class WorldLines {
 public:
  WorldLines(const std::vector<WorldClock>& clocks, HourDial dial);

  void draw(TextConsole& console, SpeakerClock& clock, const LocalReading& reading);

 private:
  void workOut(SpeakerClock& clock, const LocalReading& reading);

  std::vector<WorldClock> clocks_;
  HourDial dial_;
  // Where each of a line's fields starts, and how wide it is: the same in every line, so that
  // the lines stand in columns.
  std::array<int, 3> columns_{};
  std::array<std::size_t, 3> widths_{};
  std::optional<std::chrono::sys_time<std::chrono::minutes>> madeFor_;
  // Each line's fields, each as wide as its column.
  std::vector<std::array<std::string, 3>> lines_;
};
