#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/clock_flow.h"
#include "display/big_digits.h"
#include "display/hourly_chime.h"
#include "display/seconds_bar.h"
#include "display/static_frame.h"
#include "display/time_reading.h"
#include "services/speaker_clock.h"
#include "services/text_console.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {

using Duration = Machine::Duration;

// Compares a screen with a fixture and lists only the rows that differ.
void expectFace(const TextConsole& screen, const std::string& fixture) {
  const std::string differences = faceDifferences(goldenFace(fixture), faceOf(screen).text());
  EXPECT_TRUE(differences.empty())
      << "the face differs from tests/data/faces/" << fixture << ".txt:\n"
      << differences;
}

// Row 7's colours: side bars, blank, brown strip, with the first `red` cells from column 11 red.
std::string stripColours(int red) {
  return "2.66666666" + std::string(static_cast<std::size_t>(red), '4') +
         std::string(static_cast<std::size_t>(68 - red), '6') + ".2";
}

double milliseconds(Duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// A cleared grid with the frame drawn, ready for single passes.
void drawFrame(TextConsole& console) {
  console.setTextMode();
  drawStaticFrame(console);
}

struct FaceCase {
  Duration start;
  std::string time;
  std::string fixture;
};

TEST(GoldenFaces, FirstPassDrawsTheWholeFace) {
  const std::vector<FaceCase> cases = {
      {clockTime(0, 0, 0), "00:00:00", "000000"},  // hour 0, A; the chime plays
      {clockTime(2, 18, 21), "02:18:21", "021821"},
      {clockTime(4, 12, 48), "04:12:48", "041248"},
      {clockTime(8, 5, 9), "08:05:09", "080509"},
      {clockTime(9, 59, 59), "09:59:59", "095959"},  // the longest bar
      {clockTime(10, 0, 0), "10:00:00", "100000"},   // 16 columns, column 19 blank
      {clockTime(10, 7, 9), "10:07:09", "100709"},
      {clockTime(11, 59, 59), "11:59:59", "115959"},
      {clockTime(12, 0, 0), "12:00:00", "120000"},  // noon shows P
      {clockTime(12, 34, 56), "12:34:56", "123456"},
      {clockTime(13, 0, 0), "13:00:00", "130000"},  // hour 1; the chime plays
      {clockTime(15, 28, 18), "15:28:18", "152818"},
      {clockTime(17, 45, 37), "17:45:37", "174537"},  // the 24-hour Time line, hour 5
      {clockTime(18, 21, 28), "18:21:28", "182128"},
      {clockTime(19, 28, 11), "19:28:11", "192811"},
      {clockTime(23, 59, 59), "23:59:59", "235959"},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.time);
    ClockOnTimeline run(c.start);
    run.keepScreens();
    run.runClockUntil(1s);
    // The last wait of that second: at the top of an hour, after the tune and the frame redraw.
    const Snapshot* shown = run.lastShowing(c.time);
    ASSERT_NE(shown, nullptr);
    expectFace(shown->screen, c.fixture);
  }
}

// A block of cells as cellsDrawn shows it before the second turns (empty: not checked) and after.
struct CellsChanged {
  const char* name;
  int top;
  int left;
  int rows;
  int columns;
  std::string before;
  std::string after;
};

struct TransitionCase {
  const char* name;
  Duration start;
  std::string before;
  std::string beforeFixture;
  std::string after;
  std::string afterFixture;
  std::vector<CellsChanged> cells;
};

TEST(RunningDisplay, EachNewSecondLeavesNothingOfThePreviousFace) {
  // A face drawn over the previous one must be exactly the face drawn on a cleared grid.
  const std::vector<TransitionCase> cases = {
      {"9 to 10: 17 to 16 columns",
       clockTime(9, 59, 59),
       "09:59:59",
       "095959",
       "10:00:00",
       "100000",
       {{"hour ten blanks the column the nine reached", 10, 3, 7, 17,
         "       ##########\n"
         "       ##      ##\n"
         "       ##      ##\n"
         "       ##########\n"
         "               ##\n"
         "               ##\n"
         "       ##########\n",
         "##    ########## \n"
         "##    ##      ## \n"
         "##    ##      ## \n"
         "##    ##      ## \n"
         "##    ##      ## \n"
         "##    ##      ## \n"
         "##    ########## \n"}}},
      {"11 to 12: A to P",
       clockTime(11, 59, 59),
       "11:59:59",
       "115959",
       "12:00:00",
       "120000",
       {{"the P takes the A's right-hand blocks away", 24, 55, 3, 10,
         "##      ##\n"
         "##      ##\n"
         "##      ##\n",
         "##        \n"
         "##        \n"
         "##        \n"}}},
      {"midnight: 11 to 0, P to A",
       clockTime(23, 59, 59),
       "23:59:59",
       "235959",
       "00:00:00",
       "000000",
       {{"midnight gives the A its right-hand blocks back", 24, 55, 3, 10,
         "##        \n"
         "##        \n"
         "##        \n",
         "##      ##\n"
         "##      ##\n"
         "##      ##\n"},
        {"hour 0 is drawn whole", 10, 3, 7, 17, "",
         "       ##########\n"
         "       ##      ##\n"
         "       ##      ##\n"
         "       ##      ##\n"
         "       ##      ##\n"
         "       ##      ##\n"
         "       ##########\n"}}},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockOnTimeline run(c.start);
    run.keepScreens();
    run.runClockUntil(2500ms);
    const Snapshot* before = run.lastShowing(c.before);
    const Snapshot* after = run.lastShowing(c.after);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    expectFace(before->screen, c.beforeFixture);
    expectFace(after->screen, c.afterFixture);
    for (const CellsChanged& cells : c.cells) {
      SCOPED_TRACE(cells.name);
      if (!cells.before.empty()) {
        EXPECT_EQ(cellsDrawn(before->screen, cells.top, cells.left, cells.rows, cells.columns),
                  cells.before);
      }
      EXPECT_EQ(cellsDrawn(after->screen, cells.top, cells.left, cells.rows, cells.columns),
                cells.after);
    }
  }
}

TEST(SecondsBar, GrowsEachSecondAndEmptiesOnlyAtSecondZero) {
  ClockOnTimeline run(clockTime(17, 45, 58));
  run.keepScreens();
  run.runClockUntil(3s);
  const std::vector<std::pair<std::string, int>> barAt = {
      {"17:45:58", 58}, {"17:45:59", 59}, {"17:46:00", 0}, {"17:46:01", 1}};
  for (const auto& [time, red] : barAt) {
    SCOPED_TRACE(time);
    ASSERT_NE(run.firstShowing(time), nullptr);
  }
  // Every wait, not only the last of each second: the bar is never shorter than its second.
  for (const Snapshot& snapshot : run.screens()) {
    const std::string time = timeLineOf(snapshot.screen);
    SCOPED_TRACE(time);
    int red = -1;
    for (const auto& [shown, length] : barAt) {
      red = shown == time ? length : red;
    }
    ASSERT_NE(red, -1);
    EXPECT_EQ(rowColours(snapshot.screen, 7), stripColours(red));
  }
}

TEST(SecondsBar, ASkippedSecondMakesTheBarJump) {
  ClockOnTimeline run(clockTime(10, 20, 14));
  run.keepScreens([&run](std::size_t waits) {
    if (waits == 1) {
      run.machine.jumpWallClock(1s);
    }
  });
  run.runClockUntil(700ms);
  ASSERT_GE(run.screens().size(), 2u);
  const TextConsole& first = run.screens()[0].screen;
  const TextConsole& second = run.screens()[1].screen;
  EXPECT_EQ(timeLineOf(first), "10:20:14");
  EXPECT_EQ(rowColours(first, 7), stripColours(14));
  EXPECT_EQ(timeLineOf(second), "10:20:16");
  EXPECT_EQ(rowColours(second, 7), stripColours(16));
}

TEST(SecondsBar, StartingMidMinuteShowsTheWholeBarAtOnce) {
  ClockOnTimeline run(clockTime(10, 20, 37));
  run.keepScreens();
  run.runClockUntil(100ms);
  ASSERT_FALSE(run.screens().empty());
  const TextConsole& screen = run.screens()[0].screen;
  EXPECT_EQ(rowColours(screen, 7), stripColours(37));
  EXPECT_EQ(cellsDrawn(screen, 7, 1, 1, 80),
            "\xB3 ############################################################################ "
            "\xB3\n");
}

TEST(SecondsBar, SecondTextsOutsideTheMinuteDrawNothing) {
  struct BarCase {
    std::string secondText;
    bool minuteTurn;
    int red;
  };
  const std::vector<BarCase> cases = {
      {"00", true, 0},   {"01", false, 1},  {"09", false, 9}, {"10", false, 10},
      {"59", false, 59}, {"60", false, 0},  {"0", false, 0},  {"1", false, 0},
      {"", false, 0},    {"001", false, 0}, {" 1", false, 0}, {"5a", false, 0},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE("\"" + c.secondText + "\"");
    TextConsole console;
    drawFrame(console);
    EXPECT_EQ(drawSecondsBar(console, c.secondText), c.minuteTurn);
    EXPECT_EQ(rowColours(console, 7), stripColours(c.red));
  }
}

TEST(StaticFrame, RedrawLeavesTheTimeElementsAlone) {
  ClockOnTimeline framed(clockTime(17, 46, 0));
  drawFrame(framed.console);
  ASSERT_EQ(runDisplayPass(framed.console, framed.clock), PassOutcome::frameAgain);
  expectFace(framed.console, "174600");
  ASSERT_FALSE(HasFailure());
  drawStaticFrame(framed.console);
  drawStaticFrame(framed.console);
  expectFace(framed.console, "174600");
}

TEST(StaticFrame, RedrawOverAFullBarLeavesTheBareStrip) {
  ClockOnTimeline framed(clockTime(23, 59, 59));
  drawFrame(framed.console);
  ASSERT_EQ(runDisplayPass(framed.console, framed.clock), PassOutcome::nextPass);
  expectFace(framed.console, "235959");
  ASSERT_FALSE(HasFailure());
  drawStaticFrame(framed.console);
  EXPECT_EQ(rowColours(framed.console, 7), stripColours(0));
  // Every other cell keeps what the pass drew.
  std::string expected = goldenFace("235959");
  const std::string fullBar = stripColours(59);
  expected.replace(expected.find(fullBar), fullBar.size(), stripColours(0));
  const std::string differences = faceDifferences(expected, faceOf(framed.console).text());
  EXPECT_TRUE(differences.empty()) << differences;
}

TEST(BigDigits, ValuesOutsideAFieldsKeysDrawNothing) {
  struct OffKeyCase {
    const char* name;
    TimeReading reading;
  };
  const std::vector<OffKeyCase> cases = {
      {"hour 13, tens 6 and 9, empty and letter ones", {20, 13, "6", "", "9", "x", "", ""}},
      {"hour -1, blank and two-character digits", {0, -1, " ", "10", "", "05", "", ""}},
  };
  for (const OffKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockOnTimeline framed(clockTime(8, 5, 9));
    drawFrame(framed.console);
    runDisplayPass(framed.console, framed.clock);
    drawBigDigits(framed.console, c.reading);
    expectFace(framed.console, "080509");
  }
}

// The tune's notes without its rests: frequency and how long each sounds.
std::vector<std::pair<int, double>> notesOf(const std::vector<FakeMachine::Sound>& sounds) {
  std::vector<std::pair<int, double>> notes;
  for (const FakeMachine::Sound& sound : sounds) {
    if (sound.frequency != 0) {
      notes.emplace_back(sound.frequency, milliseconds(sound.length));
    }
  }
  return notes;
}

void expectChimeNotes(const std::vector<std::pair<int, double>>& notes) {
  ASSERT_EQ(notes.size(), 3u);
  // G, G, E flat of octave 3: 7/8 of a twentieth, a twentieth and an eighth at tempo 60.
  EXPECT_EQ(notes[0].first, 784);
  EXPECT_NEAR(notes[0].second, 175.0, 1.0);
  EXPECT_EQ(notes[1].first, 784);
  EXPECT_NEAR(notes[1].second, 175.0, 1.0);
  EXPECT_EQ(notes[2].first, 622);
  EXPECT_NEAR(notes[2].second, 437.5, 1.0);
}

TEST(HourlyChime, PlaysOnlyWhenMinutesAndSecondsReadZero) {
  struct ChimeCase {
    Duration start;
    const char* time;
    bool plays;
  };
  const std::vector<ChimeCase> cases = {
      {clockTime(13, 0, 0), "13:00:00", true},    {clockTime(0, 0, 0), "00:00:00", true},
      {clockTime(12, 0, 0), "12:00:00", true},    {clockTime(13, 0, 1), "13:00:01", false},
      {clockTime(13, 10, 0), "13:10:00", false},  {clockTime(13, 1, 0), "13:01:00", false},
      {clockTime(12, 59, 59), "12:59:59", false},
  };
  for (const ChimeCase& c : cases) {
    SCOPED_TRACE(c.time);
    ClockOnTimeline framed(c.start);
    drawFrame(framed.console);
    runDisplayPass(framed.console, framed.clock);
    ASSERT_EQ(timeLineOf(framed.console), c.time);
    if (c.plays) {
      expectChimeNotes(notesOf(framed.machine.sounds()));
      // The pass goes on only when the tune is over.
      EXPECT_NEAR(milliseconds(framed.machine.elapsed()), 900.0, 1.0);
    } else {
      EXPECT_TRUE(framed.machine.sounds().empty());
    }
  }
}

TEST(HourlyChime, MatchesTheWholeMinutesAndSecondsText) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"00:00", true}, {"00:01", false},  {"10:00", false},    {"01:00", false},
      {"0:00", false}, {"00:00 ", false}, {"00:00:00", false}, {"", false},
  };
  for (const auto& [text, plays] : cases) {
    SCOPED_TRACE("\"" + text + "\"");
    ClockOnTimeline chime(clockTime(13, 0, 0));
    playHourlyChime(chime.clock, text);
    EXPECT_EQ(!chime.machine.sounds().empty(), plays);
  }
}

TEST(HourlyChime, SoundsOnceAtTheTopOfTheHourAndTheBarEmptiesAfterIt) {
  ClockOnTimeline run(clockTime(12, 59, 58));
  run.keepScreens();
  run.runClockUntil(4s);
  // 12:59:58 and :59 take half a second and a second; the pass of 13:00:00 starts at 1.5 s.
  expectChimeNotes(notesOf(run.machine.sounds()));
  // One tune, from the one pass: its notes and rests follow each other from 1.5 s.
  std::vector<Duration> startTimes;
  for (const FakeMachine::Sound& sound : run.machine.sounds()) {
    startTimes.push_back(sound.startsAt);
  }
  EXPECT_EQ(startTimes, (std::vector<Duration>{1500ms, 1675ms, 1700ms, 1875ms, 1900ms, 2337500us}));

  // While the tune plays the digits already read 1:00:00, and the last minute's bar still shows.
  const Snapshot* duringTune = run.firstShowing("13:00:00");
  ASSERT_NE(duringTune, nullptr);
  EXPECT_EQ(duringTune->at, 1500ms);
  EXPECT_GT(duringTune->sounds, 0u);
  EXPECT_EQ(rowColours(duringTune->screen, 7), stripColours(59));
  EXPECT_EQ(cellsDrawn(duringTune->screen, 10, 3, 7, 17),
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n"
            "               ##\n");

  // After the tune the frame is drawn again: the whole face of 13:00:00, bare strip and all.
  const Snapshot* afterTune = run.lastShowing("13:00:00");
  ASSERT_NE(afterTune, nullptr);
  EXPECT_NEAR(milliseconds(afterTune->at), 2400.0, 1.0);
  expectFace(afterTune->screen, "130000");

  const Snapshot* next = run.firstShowing("13:00:01");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(rowColours(next->screen, 7), stripColours(1));
}

TEST(HourlyChime, AnHourNoPassSeesGivesNoChime) {
  // The process stopped for 3 s in its first wait, at 12:59:59: its next pass shows 13:00:03, and
  // the hour that began meanwhile is not chimed late.
  ClockOnTimeline run(clockTime(12, 59, 59));
  run.keepScreens([&run](std::size_t waits) {
    if (waits == 1) {
      run.machine.jumpWallClock(3s);
    }
  });
  run.runClockUntil(3s);
  ASSERT_NE(run.firstShowing("13:00:03"), nullptr);
  EXPECT_EQ(run.firstShowing("13:00:00"), nullptr);
  EXPECT_TRUE(run.machine.sounds().empty());
}

TEST(HourlyChime, NoKeyIsReadDuringSecondZero) {
  struct KeyCase {
    const char* name;
    Duration start;
    Duration keyAt;
    std::string secondZero;
    std::string secondOne;
  };
  const std::vector<KeyCase> cases = {
      {"typed while the chime plays", clockTime(12, 59, 58), 2200ms, "13:00:00", "13:00:01"},
      {"typed at a plain minute turn", clockTime(14, 5, 0), 200ms, "14:05:00", "14:05:01"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockOnTimeline run(c.start);
    run.keepScreens();
    run.machine.typeKeyAt(c.keyAt, "x");
    run.runClockUntil(c.keyAt + 1s);
    int waitsWithTheKey = 0;
    for (const Snapshot& snapshot : run.screens()) {
      if (snapshot.at >= c.keyAt && timeLineOf(snapshot.screen) == c.secondZero) {
        EXPECT_EQ(snapshot.screen.keysWaiting(), 1u);
        ++waitsWithTheKey;
      }
    }
    EXPECT_GE(waitsWithTheKey, 1);
    const Snapshot* firstOfSecondOne = run.firstShowing(c.secondOne);
    ASSERT_NE(firstOfSecondOne, nullptr);
    EXPECT_EQ(firstOfSecondOne->screen.keysWaiting(), 0u);
  }
}

}  // namespace
