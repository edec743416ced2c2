// The world clock's lines on a test timeline: four zones in both dials as the golden faces hold
// them, the lines turning with the big digits' minute and worked out only then, a zone's own
// change of offset, the weekday of a day other than the face's, and labels cut or in the code
// page.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

using namespace std::chrono_literals;

namespace {
using Duration = Machine::Duration;

// The face's own time is the timeline's, on Tuesday 22 December 2026; the zones stand that far
// from it: at 10:07 there it is 20:07 on Monday in New York, 01:07 in London and 17:07 on Monday
// in Los Angeles, as when the face shows Tokyo's time.
std::optional<Duration> offsetFromTheFace(const std::string& zone, std::chrono::sys_seconds) {
  const std::map<std::string, Duration> offsets = {{"America/New_York", -14h},
                                                   {"Asia/Tokyo", 0h},
                                                   {"Europe/London", -9h},
                                                   {"America/Los_Angeles", -17h}};
  const auto found = offsets.find(zone);
  return found == offsets.end() ? std::nullopt : std::optional<Duration>(found->second);
}

std::vector<WorldClock> fourZones() {
  return {{"America/New_York", "New York"},
          {"Asia/Tokyo", "Office"},
          {"Europe/London", "London"},
          {"America/Los_Angeles", "Pacific coast office, Los Angeles"}};
}

// Rows 19 to 28 as they read, trailing blanks dropped.
std::vector<std::string> lowerRows(const TextConsole& screen) {
  std::vector<std::string> rows;
  for (int row = 19; row <= 28; ++row) {
    std::string text = rowCharacters(screen, row);
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return rows;
}

// The line on a row, left of the day-half word, trailing blanks dropped.
std::string lineOn(const TextConsole& screen, int row) {
  const std::string text = rowCharacters(screen, row).substr(0, 54);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(WorldClock, FourZonesInBothDialsAsTheGoldenFacesHoldThem) {
  struct Case {
    HourDial dial;
    const char* fixture;
  };
  for (const Case& c : {Case{HourDial::twelveHour, "100709-world"},
                        Case{HourDial::twentyFourHour, "100709-24-hour-world"}}) {
    SCOPED_TRACE(c.fixture);
    ClockOnTimeline run(clockTime(10, 7, 9));
    run.machine.offsetZones(offsetFromTheFace);
    run.face.dial = c.dial;
    run.face.worldClocks = fourZones();
    run.keepScreens();
    run.runClockUntil(500ms);
    const Snapshot* shown = run.lastShowing("10:07:09");
    ASSERT_NE(shown, nullptr);
    const std::string differences =
        faceDifferences(goldenFace(c.fixture), faceOf(shown->screen).text());
    EXPECT_TRUE(differences.empty())
        << "the face differs from tests/data/faces/" << c.fixture << ".txt:\n"
        << differences;
  }
}

TEST(WorldClock, TheLinesTurnWithTheBigDigitsAndAreWorkedOutOnlyThen) {
  ClockOnTimeline run(clockTime(10, 7, 58));
  run.machine.offsetZones(offsetFromTheFace);
  // A zone the machine cannot give keeps its label, with no time.
  run.face.worldClocks = {{"Asia/Tokyo", "Office"}, {"Mars/Olympus", "Mars"}};
  run.keepScreens();
  run.runClockUntil(63s);  // to 10:09:01
  std::set<std::string> minutesSeen;
  for (const Snapshot& snapshot : run.screens()) {
    const std::string time = timeLineOf(snapshot.screen);
    if (time.empty()) {
      continue;
    }
    const int hour = std::stoi(time.substr(0, 2));
    const std::string dialTime = std::to_string(hour > 12 ? hour - 12 : hour) + time.substr(2, 3);
    SCOPED_TRACE(time);
    EXPECT_EQ(lineOn(snapshot.screen, 21), " Office  " + dialTime + " AM");
    EXPECT_EQ(lineOn(snapshot.screen, 23), " Mars");
    minutesSeen.insert(time.substr(0, 5));
  }
  EXPECT_EQ(minutesSeen, (std::set<std::string>{"10:07", "10:08", "10:09"}));
  // Once a minute for each zone, however many passes the seconds took; no day other than the
  // face's, so no weekday was asked for.
  EXPECT_EQ(run.machine.zoneTimesAsked(), 3 * 2);
  EXPECT_EQ(run.machine.datesWritten(), 0);
}

TEST(WorldClock, AcrossAZonesOwnChangeOfOffsetOneRealTimeEachMinute) {
  // New York springs from 01:59 EST to 03:00 EDT at the instant the face turns to 07:00.
  const auto springsAt = std::chrono::sys_days(2026y / 3 / 8) + 7h;
  ClockOnTimeline run(clockTime(6, 59, 58), {2026, 3, 8, 0});
  run.machine.offsetZones([springsAt](const std::string&, std::chrono::sys_seconds at) {
    return std::optional<Duration>(at < springsAt ? -5h : -4h);
  });
  run.face.worldClocks = {{"America/New_York", "New York"}};
  run.keepScreens();
  run.runClockUntil(63s);  // to 07:01:01
  std::map<std::string, std::set<std::string>> linesOfMinute;
  for (const Snapshot& snapshot : run.screens()) {
    const std::string time = timeLineOf(snapshot.screen);
    if (!time.empty()) {
      linesOfMinute[time.substr(0, 5)].insert(lineOn(snapshot.screen, 21));
    }
  }
  const std::map<std::string, std::set<std::string>> expected = {
      {"06:59", {" New York   1:59 AM"}},
      {"07:00", {" New York   3:00 AM"}},
      {"07:01", {" New York   3:01 AM"}},
  };
  EXPECT_EQ(linesOfMinute, expected);
}

TEST(WorldClock, AWeekdayOnlyWhereTheDayIsNotTheFacesOwnInLcTimesWords) {
  // Across the face's midnight: an hour behind, the zone is still on Tuesday when the face turns
  // to Wednesday; an hour ahead, it is Wednesday first. The weekday is in the machine's words.
  ClockOnTimeline run(clockTime(23, 59, 58));
  run.machine.offsetZones([](const std::string& zone, std::chrono::sys_seconds) {
    return std::optional<Duration>(zone == "Europe/Behind" ? -1h : 1h);
  });
  const std::vector<std::string> weekdays = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  run.machine.writeDates([&](const LocalDate& date, DateForm form) {
    return form == DateForm::weekday ? weekdays[static_cast<std::size_t>(date.weekday)]
                                     : std::string("?");
  });
  run.face.dial = HourDial::twentyFourHour;
  // A label in UTF-8 is shown in the code page; one too long is cut.
  run.face.worldClocks = {{"Europe/Behind", "Zürich"},
                          {"Europe/Ahead", "An office far away with a long name"}};
  run.keepScreens();
  run.runClockUntil(3s);
  const Snapshot* before = run.lastShowing("23:59:59");
  const Snapshot* after = run.lastShowing("00:00:01");
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  const std::string far = " An office far away with a long";  // 30 characters of it
  EXPECT_EQ(lineOn(before->screen, 21), " Zürich" + std::string(24, ' ') + "  22:59");
  EXPECT_EQ(lineOn(before->screen, 23), far + "  00:59 Mi");
  EXPECT_EQ(lineOn(after->screen, 21), " Zürich" + std::string(24, ' ') + "  23:00 Di");
  EXPECT_EQ(lineOn(after->screen, 23), far + "  01:00");
  // The label in yellow, the time and the day in light green; nothing on the day-half's side.
  EXPECT_EQ(rowColours(after->screen, 21),
            "." + std::string(6, 'e') + std::string(26, '.') + "aaaaa.aa" + std::string(39, '.'));
  const std::vector<std::string> rows = lowerRows(after->screen);
  EXPECT_EQ(rows[0], " Press Esc to exit");
  for (const int empty : {20, 22, 24, 25, 26, 27}) {
    EXPECT_EQ(rows[static_cast<std::size_t>(empty - 19)], "") << "row " << empty;
  }
}

}  // namespace
