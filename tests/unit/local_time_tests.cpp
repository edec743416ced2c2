// The system's wall clock turned into the time of day on the nights a zone's clocks change: the
// instant is rounded to the nearest second before it becomes local time.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/system_clock.h"
#include "services/speaker_clock.h"
#include "tests/support/scoped_environment.h"

using namespace std::chrono_literals;

TEST(LocalTimeOfDay, RoundsTheInstantBeforeTurningItIntoLocalTime) {
  struct Case {
    const char* label;
    const char* zone;
    std::time_t seconds;  // since the epoch
    long nanoseconds;
    const char* shown;
    std::chrono::milliseconds untilNext;
  };
  const std::vector<Case> cases = {
      // Berlin springs from 02:00 CET to 03:00 CEST at 01:00 UTC on 2026-03-29.
      {"Berlin spring, 01:59:59.4", "Europe/Berlin", 1774745999, 400'000'000, "01:59:59", 100ms},
      {"Berlin spring, 01:59:59.5", "Europe/Berlin", 1774745999, 500'000'000, "03:00:00", 1000ms},
      {"Berlin spring, 01:59:59.6", "Europe/Berlin", 1774745999, 600'000'000, "03:00:00", 900ms},
      {"Berlin spring, 03:00:00.2", "Europe/Berlin", 1774746000, 200'000'000, "03:00:00", 300ms},
      // Berlin falls from 03:00 CEST back to 02:00 CET at 01:00 UTC on 2026-10-25.
      {"Berlin fall, 02:59:59.4 CEST", "Europe/Berlin", 1792889999, 400'000'000, "02:59:59", 100ms},
      {"Berlin fall, 02:59:59.6 CEST", "Europe/Berlin", 1792889999, 600'000'000, "02:00:00", 900ms},
      {"Berlin fall, 02:00:00.0 CET", "Europe/Berlin", 1792890000, 0, "02:00:00", 500ms},
      {"Berlin fall, 02:59:59.6 CET", "Europe/Berlin", 1792893599, 600'000'000, "03:00:00", 900ms},
      // New York springs from 02:00 EST to 03:00 EDT at 07:00 UTC on 2026-03-08.
      {"New York spring, 01:59:59.7", "America/New_York", 1772953199, 700'000'000, "03:00:00",
       800ms},
      {"New York spring, 01:59:59.3", "America/New_York", 1772953199, 300'000'000, "01:59:59",
       200ms},
      // The last half second of the day is the next day's first second.
      {"UTC, 23:59:59.5", "UTC", 1797983999, 500'000'000, "00:00:00", 1000ms},
      {"UTC, 23:59:59.49", "UTC", 1797983999, 490'000'000, "23:59:59", 10ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnvironmentVariable zone("TZ", c.zone);
    const Machine::Duration local = localTimeAt(timespec{c.seconds, c.nanoseconds}).sinceMidnight;
    EXPECT_EQ(timeTextFor(local), c.shown);
    EXPECT_EQ(untilNextTimeText(local), c.untilNext);
  }
}

TEST(LocalTimeOfDay, TheDateIsThatOfTheRoundedSecond) {
  struct Case {
    const char* label;
    const char* zone;
    std::time_t seconds;
    long nanoseconds;
    LocalDate date;
  };
  const std::vector<Case> cases = {
      {"UTC, 23:59:59.49 on the last day of 2026",
       "UTC",
       1798761599,
       490'000'000,
       {2026, 12, 31, 4}},
      {"UTC, 23:59:59.5: the new year's first second",
       "UTC",
       1798761599,
       500'000'000,
       {2027, 1, 1, 5}},
      {"Tokyo, nine hours ahead", "Asia/Tokyo", 1798761599, 0, {2027, 1, 1, 5}},
      {"Berlin, the night the clocks spring",
       "Europe/Berlin",
       1774745999,
       600'000'000,
       {2026, 3, 29, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnvironmentVariable zone("TZ", c.zone);
    EXPECT_EQ(localTimeAt(timespec{c.seconds, c.nanoseconds}).date, c.date);
  }
}

TEST(LocalDateText, TheWordsOfLcTimeAndItsShortForm) {
  struct Case {
    const char* locale;
    LocalDate date;
    const char* full;
    const char* brief;
  };
  const std::vector<Case> cases = {
      {"C.UTF-8", {2026, 12, 24, 4}, "Thursday 24 December 2026", "12/24/26"},
      // The day without a blank before it.
      {"C.UTF-8", {2027, 1, 1, 5}, "Friday 1 January 2027", "01/01/27"},
      {"de_DE.UTF-8", {2026, 12, 24, 4}, "Donnerstag 24 Dezember 2026", "24.12.2026"},
      {"de_DE.UTF-8", {2027, 3, 1, 1}, "Montag 1 M\xc3\xa4rz 2027", "01.03.2027"},
  };
  const std::string before = std::setlocale(LC_TIME, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    if (std::setlocale(LC_TIME, c.locale) == nullptr) {
      // tools/bootstrap test makes it.
      std::cerr << c.locale << " is missing: not checked\n";
      continue;
    }
    EXPECT_EQ(localDateText(c.date, DateForm::full), c.full);
    EXPECT_EQ(localDateText(c.date, DateForm::brief), c.brief);
  }
  std::setlocale(LC_TIME, before.c_str());
}
