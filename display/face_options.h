#pragma once

#include <chrono>
#include <optional>
#include <string>

// The minute an alarm rings at, on the 24-hour clock.
struct AlarmTime {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  bool operator==(const AlarmTime&) const = default;
};

// How the big hours read: the written 12-hour dial with its day-half word, or 00 to 23.
enum class HourDial { twelveHour, twentyFourHour };

// What the big digits show: the time of day, or a count of hours, minutes and seconds in the
// six-digit layout, down from a length (a timer) or up from zero (a stopwatch).
enum class CountMode { none, timer, stopwatch };

// How the clock is left, which the caption under the digits says: Esc asks the question ("Press
// Esc to exit", the default face's); any key ends a screen saver at once; on a touch screen a tap
// asks; a screensaver daemon's hack is ended by the daemon alone, and has no caption.
enum class ExitWay { escKey, anyKey, tap, byDaemon };

// What the face is asked to show beyond the default face, which the default value gives, cell for
// cell. The entry makes it once from the command line (or the page's address).
struct FaceOptions {
  HourDial dial = HourDial::twelveHour;
  int digitColour = 11;   // light cyan
  bool date = false;      // the date at the right end of the Time line's row
  std::string zoneLabel;  // shown after the time on the Time line's row; none when empty
  std::optional<AlarmTime> alarm;
  CountMode count = CountMode::none;
  std::chrono::seconds timerLength{};  // the timer's, 1 s to 99:59:59
  ExitWay exitWay = ExitWay::escKey;
};
