#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// The rule that a compiled zone gives for every time after the last change of offset it lists:
// a TZ string of POSIX's form, such as "EST5EDT,M3.2.0,M11.1.0" or "<+0330>-3:30", with the
// wider times of day that RFC 8536 allows for a change (-167 to 167 hours).
class PosixZoneRule {
 public:
  // Nothing when the text is not such a rule.
  static std::optional<PosixZoneRule> parse(std::string_view text);

  // The offset from UTC that the rule gives at an instant.
  std::chrono::seconds offsetAt(std::chrono::sys_seconds at) const;

 private:
  // A day of the year on which the offset changes, and the local time of day it changes at.
  struct ChangeDay {
    enum class Form { julianWithoutLeapDay, dayOfYear, weekdayOfMonth };
    Form form = Form::weekdayOfMonth;
    int day = 0;      // Jn: 1 to 365; n: 0 to 365
    int month = 0;    // Mm.w.d: 1 to 12
    int week = 0;     // 1 to 5, 5 for the last
    int weekday = 0;  // 0 for Sunday
    std::chrono::seconds time = std::chrono::hours(2);
  };
  // The instant, in UTC, at which the change of that day takes place in `year`, given the offset
  // in force just before it.
  static std::chrono::sys_seconds changeInstant(const ChangeDay& change, int year,
                                                std::chrono::seconds offsetBefore);

  std::chrono::seconds standardOffset_{};
  std::optional<std::chrono::seconds> summerOffset_;
  ChangeDay summerStarts_;
  ChangeDay summerEnds_;
};
