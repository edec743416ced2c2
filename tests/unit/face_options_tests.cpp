// The face with its options on a test timeline: the 24-hour layout, the digits' colour, the zone's
// name and the date on the Time line's row, and the caption that says how the clock is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/text_console.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {

using Duration = Machine::Duration;

void expectFace(const TextConsole& screen, const std::string& fixture) {
  const std::string differences = faceDifferences(goldenFace(fixture), faceOf(screen).text());
  EXPECT_TRUE(differences.empty())
      << "the face differs from tests/data/faces/" << fixture << ".txt:\n"
      << differences;
}

// The time on the Time line, whatever follows it on the row.
std::string timeShown(const TextConsole& screen) { return rowCharacters(screen, 1).substr(7, 8); }

// The last screen while the Time line showed `time`.
const Snapshot* lastWith(const ClockOnTimeline& run, const std::string& time) {
  const Snapshot* last = nullptr;
  for (const Snapshot& snapshot : run.screens()) {
    if (timeShown(snapshot.screen) == time) {
      last = &snapshot;
    }
  }
  return last;
}

FaceOptions twentyFourHour() {
  FaceOptions face;
  face.dial = HourDial::twentyFourHour;
  return face;
}

TEST(TwentyFourHourFace, FirstPassDrawsTheGoldenFaces) {
  struct Case {
    Duration start;
    const char* time;
    const char* fixture;
  };
  // Midnight reads 00; a morning hour keeps its leading zero; noon and the afternoon need no A or
  // P; the last second of the day has the longest bar.
  const std::vector<Case> cases = {
      {clockTime(0, 0, 0), "00:00:00", "000000-24-hour"},
      {clockTime(9, 5, 3), "09:05:03", "090503-24-hour"},
      {clockTime(12, 0, 0), "12:00:00", "120000-24-hour"},
      {clockTime(13, 59, 59), "13:59:59", "135959-24-hour"},
      {clockTime(23, 59, 59), "23:59:59", "235959-24-hour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    ClockOnTimeline run(c.start);
    run.face = twentyFourHour();
    run.keepScreens();
    run.runClockUntil(1s);
    const Snapshot* shown = run.lastShowing(c.time);
    ASSERT_NE(shown, nullptr);
    expectFace(shown->screen, c.fixture);
  }
}

TEST(TwentyFourHourFace, MidnightLeavesNothingOfTheDayBefore) {
  // Drawn over 23:59:59, midnight is exactly the face drawn on a cleared grid.
  ClockOnTimeline run(clockTime(23, 59, 59));
  run.face = twentyFourHour();
  run.keepScreens();
  run.runClockUntil(2500ms);
  const Snapshot* before = run.lastShowing("23:59:59");
  const Snapshot* after = run.lastShowing("00:00:00");
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  expectFace(before->screen, "235959-24-hour");
  expectFace(after->screen, "000000-24-hour");
}

TEST(TwentyFourHourFace, TheFieldsKeepToTheirColumnsAndTheirGaps) {
  // Every second of an hour, every digit in the minute and second fields: the digits only in
  // their six fields, the colons only in theirs, and nothing in the gaps, the margins or where
  // the day-half word stood.
  ClockOnTimeline run(clockTime(9, 30, 0, 100ms));
  run.face = twentyFourHour();
  // Columns 2-11, 14-23, 30-39, 42-51, 58-67 and 70-79.
  const std::string fields =
      ".##########..##########......##########..##########......##########..##########.";
  bool checked = false;
  run.machine.onWait([&](Duration) {
    for (int row = 10; row <= 16; ++row) {
      for (int column = 1; column <= consoleColumns; ++column) {
        const Cell& cell = run.console.cellAt(row, column);
        const bool colon = (row == 11 || row == 15) &&
                           (column == 26 || column == 27 || column == 54 || column == 55);
        if (cell.code != ' ' && fields[static_cast<std::size_t>(column - 1)] != '#' && !colon) {
          ADD_FAILURE() << timeShown(run.console) << ": a block at (" << row << ", " << column
                        << ")";
          return;
        }
      }
    }
    for (int row = 20; row <= 26; ++row) {
      const auto& cells = run.console.rowAt(row);
      if (std::any_of(cells.begin(), cells.end(),
                      [](const Cell& cell) { return cell.code != ' '; })) {
        ADD_FAILURE() << timeShown(run.console) << ": row " << row << " is not blank";
        return;
      }
    }
    checked = true;
  });
  run.runClockUntil(std::chrono::hours(1));
  EXPECT_TRUE(checked);
}

TEST(DigitColour, TheBigDigitsTakeTheColourAskedForAndNothingElseDoes) {
  for (const HourDial dial : {HourDial::twelveHour, HourDial::twentyFourHour}) {
    SCOPED_TRACE(dial == HourDial::twelveHour ? "12-hour" : "24-hour");
    const std::string fixture = dial == HourDial::twelveHour ? "100709" : "235959-24-hour";
    ClockOnTimeline run(dial == HourDial::twelveHour ? clockTime(10, 7, 9) : clockTime(23, 59, 59));
    run.face.dial = dial;
    run.face.digitColour = 14;
    run.keepScreens();
    run.runClockUntil(400ms);
    ASSERT_FALSE(run.screens().empty());
    // The golden face with every light cyan cell of the digits' rows in yellow.
    std::string expected = goldenFace(fixture);
    const std::size_t colours = expected.find("--- colours ---\n") + 16;
    for (int row = 10; row <= 16; ++row) {
      const std::size_t start = colours + static_cast<std::size_t>(row - 1) * 81;
      for (std::size_t i = start; i < start + 80; ++i) {
        if (expected[i] == 'b') {
          expected[i] = 'e';
        }
      }
    }
    const std::string differences =
        faceDifferences(expected, faceOf(run.screens().back().screen).text());
    EXPECT_TRUE(differences.empty()) << differences;
  }
}

TEST(ZoneLabel, TheZonesNameFollowsTheTime) {
  ClockOnTimeline run(clockTime(10, 7, 9));
  run.face.zoneLabel = "Asia/Tokyo";
  run.keepScreens();
  run.runClockUntil(400ms);
  ASSERT_FALSE(run.screens().empty());
  const TextConsole& screen = run.screens().back().screen;
  EXPECT_EQ(rowCharacters(screen, 1), " Time: 10:07:09 Asia/Tokyo" + std::string(54, ' '));
  EXPECT_EQ(rowColours(screen, 1), ".eeeee.aaaaaaaa.eeeeeeeeee" + std::string(54, '.'));
  // The rest of the face is the default one.
  const std::string differences =
      faceDifferences(withRow(goldenFace("100709"), 1, " Time: 10:07:09 Asia/Tokyo",
                              ".eeeee.aaaaaaaa.eeeeeeeeee" + std::string(54, '.')),
                      faceOf(screen).text());
  EXPECT_TRUE(differences.empty()) << differences;
}

// The row the Time line stands on, as a person reads it.
std::string timeLineRow(const TextConsole& screen) {
  std::string row = rowCharacters(screen, 1);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(DateLine, EndsAtColumn79InTheTimesColourAndTurnsWithTheTimeLine) {
  struct Case {
    const char* label;
    Duration start;
    LocalDate date;
    std::vector<std::pair<std::string, std::string>> rows;  // the time shown, then the row
  };
  const std::vector<Case> cases = {
      {"midnight",
       clockTime(23, 59, 58, 200ms),
       {2026, 12, 22, 2},
       {{"23:59:58", " Time: 23:59:58" + std::string(40, ' ') + "Tuesday 22 December 2026"},
        {"23:59:59", " Time: 23:59:59" + std::string(40, ' ') + "Tuesday 22 December 2026"},
        {"00:00:00", " Time: 00:00:00" + std::string(38, ' ') + "Wednesday 23 December 2026"},
        {"00:00:01", " Time: 00:00:01" + std::string(38, ' ') + "Wednesday 23 December 2026"}}},
      {"new year",
       clockTime(23, 59, 59, 200ms),
       {2026, 12, 31, 4},
       // The shorter date leaves nothing of the longer one before it.
       {{"23:59:59", " Time: 23:59:59" + std::string(39, ' ') + "Thursday 31 December 2026"},
        {"00:00:00", " Time: 00:00:00" + std::string(43, ' ') + "Friday 1 January 2027"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(c.start, c.date);
    run.face.date = true;
    run.keepScreens();
    run.runClockUntil(2900ms);
    for (const auto& [time, row] : c.rows) {
      SCOPED_TRACE(time);
      const Snapshot* shown = lastWith(run, time);
      ASSERT_NE(shown, nullptr);
      ASSERT_EQ(row.size(), 79U);
      EXPECT_EQ(timeLineRow(shown->screen), row);
      // "Time: " in yellow, the time and the date in light green, and column 80 blank.
      const std::size_t dateStart = row.find_first_not_of(' ', 15);
      std::string colours = ".eeeee.aaaaaaaa" + std::string(dateStart - 15, '.');
      for (std::size_t i = dateStart; i < 79; ++i) {
        colours += row[i] == ' ' ? '.' : 'a';
      }
      EXPECT_EQ(rowColours(shown->screen, 1), colours + ".");
    }
  }
}

TEST(DateLine, TheDateOfTheRoundedSecondAndAskedForOnlyWhenItChanges) {
  // At 23:59:59.6 the Time line rounds to 00:00:00, and the date is already the next day's.
  ClockOnTimeline run(clockTime(23, 59, 59, 600ms));
  run.face.date = true;
  run.keepScreens();
  run.runClockUntil(3s);
  const Snapshot* first = lastWith(run, "00:00:00");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(timeLineRow(first->screen),
            " Time: 00:00:00" + std::string(38, ' ') + "Wednesday 23 December 2026");
  // One day: each of its two forms once.
  EXPECT_EQ(run.machine.datesWritten(), 2);
  EXPECT_GE(run.screens().size(), 3U);
}

TEST(DateLine, TheShortFormWhereTheWordsWouldTouchTheZoneAndNothingWhereNeitherFits) {
  struct Case {
    const char* label;
    std::string zone;
    std::string row;
  };
  // Room from column 17 + the name's length + a blank to column 79.
  const std::string longZone = "America/Argentina/ComodRivadavia/" + std::string(12, 'X');
  const std::string longerZone = longZone + std::string(8, 'Y');
  const std::vector<Case> cases = {
      {"the words fit", "Asia/Tokyo",
       " Time: 10:07:09 Asia/Tokyo" + std::string(29, ' ') + "Tuesday 22 December 2026"},
      {"the words would touch", longZone,
       " Time: 10:07:09 " + longZone + std::string(10, ' ') + "12/22/26"},
      {"a blank between, no more", longZone + "ZZZZZZZZZ",
       " Time: 10:07:09 " + longZone + "ZZZZZZZZZ 12/22/26"},
      {"neither fits", longerZone + "ZZ", " Time: 10:07:09 " + longerZone + "ZZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(clockTime(10, 7, 9));
    run.face.date = true;
    run.face.zoneLabel = c.zone;
    run.keepScreens();
    run.runClockUntil(400ms);
    ASSERT_FALSE(run.screens().empty());
    EXPECT_EQ(timeLineRow(run.screens().back().screen), c.row);
  }
}

TEST(DateLine, TheUsersWordsInTheCodePageOrTheDateInNumbers) {
  struct Case {
    const char* label;
    std::string full;  // as the locale writes them, in UTF-8
    std::string brief;
    std::string shown;  // columns 60 to 80, in code page 437
  };
  const std::vector<Case> cases = {
      // ä is code 132; the narrow no-break space is a blank, the left-to-right mark is left out.
      {"German", "Dienstag 22. M\xc3\xa4rz \xe2\x80\xaf\xe2\x80\x8e", "22.12.26",
       " Dienstag 22. M\x84rz   "},
      // One letter the code page lacks, and the words give way to the numbers; the brief form
      // too, when it is shown.
      {"Russian",
       "\xd0\x92\xd1\x82\xd0\xbe\xd1\x80\xd0\xbd\xd0\xb8\xd0\xba 22 "
       "\xd0\xb4\xd0\xb5\xd0\xba\xd0\xb0\xd0\xb1\xd1\x80\xd1\x8f 2026",
       "22.12.2026", "          2026-12-22 "},
      {"Japanese", "\xe7\x81\xab\xe6\x9b\x9c\xe6\x97\xa5 22 12\xe6\x9c\x88 2026",
       "2026\xe5\xb9\xb4"
       "12\xe6\x9c\x88"
       "22\xe6\x97\xa5",
       "          2026-12-22 "},
      {"a word of Latin letters and one Greek",
       "Tuesday 22 \xce\x94"
       "ecember 2026",
       "", "          2026-12-22 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(clockTime(10, 7, 9));
    run.face.date = true;
    run.machine.writeDates([&c](const LocalDate&, DateForm form) {
      return form == DateForm::full ? c.full : c.brief;
    });
    run.keepScreens();
    run.runClockUntil(400ms);
    ASSERT_FALSE(run.screens().empty());
    const TextConsole& screen = run.screens().back().screen;
    std::string codes;
    for (int column = 60; column <= consoleColumns; ++column) {
      codes += static_cast<char>(screen.cellAt(1, column).code);
    }
    EXPECT_EQ(codes, c.shown);
    EXPECT_EQ(codes.find('?'), std::string::npos);
  }
}

TEST(ExitCaption, SaysHowTheClockIsLeftOrNothing) {
  struct Case {
    const char* label;
    ExitWay way;
    std::string caption;  // row 19
    std::string colours;
  };
  const std::vector<Case> cases = {
      {"Esc asks", ExitWay::escKey, " Press Esc to exit", ".11111.111.11.1111"},
      {"a screen saver", ExitWay::anyKey, " Press any key to exit", ".11111.111.111.11.1111"},
      {"a touch screen", ExitWay::tap, " Tap to exit", ".111.11.1111"},
      {"a daemon's hack", ExitWay::byDaemon, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(clockTime(10, 7, 9));
    run.face.exitWay = c.way;
    run.keepScreens();
    run.runClockUntil(400ms);
    ASSERT_FALSE(run.screens().empty());
    // The rest of the face is the default one.
    const std::string expected = withRow(goldenFace("100709"), 19, c.caption,
                                         c.colours + std::string(80 - c.colours.size(), '.'));
    const std::string differences =
        faceDifferences(expected, faceOf(run.screens().back().screen).text());
    EXPECT_TRUE(differences.empty()) << differences;
  }
}

}  // namespace
