#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The minute an alarm rings at, on the 24-hour clock.
struct AlarmTime {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  bool operator==(const AlarmTime&) const = default;
};

// The hours in which the hourly chime keeps quiet, as minutes of the day: from `start` up to, not
// including, `end`. A start after the end makes a range that crosses midnight.
struct QuietHours {
  int start = 0;  // 0 to 1439
  int end = 0;    // 0 to 1439, never the start
  bool operator==(const QuietHours&) const = default;
};

// How the big hours read: the written 12-hour dial with its day-half word, or 00 to 23.
enum class HourDial { twelveHour, twentyFourHour };

// What the big digits show: the time of day, or a count of hours, minutes and seconds in the
// six-digit layout, down from a length (a timer) or up from zero (a stopwatch).
enum class CountMode { none, timer, stopwatch };

// A zone that the world clock shows, and the label its line starts with.
struct WorldClock {
  std::string zone;   // a name of the zone database (of the browser's, on the page)
  std::string label;  // UTF-8, as given
  bool operator==(const WorldClock&) const = default;
};

// The world clock's lines that the face has room for.
inline constexpr std::size_t mostWorldClocks = 4;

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
  std::chrono::seconds timerLength{};    // the timer's, 1 s to 99:59:59
  std::optional<QuietHours> quietHours;  // no chime in them; an alarm and a timer still ring
  // A line each below the rule under the big digits, in this order; at most mostWorldClocks.
  std::vector<WorldClock> worldClocks;
  ExitWay exitWay = ExitWay::escKey;
};
