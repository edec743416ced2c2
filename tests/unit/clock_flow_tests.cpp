#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "services/text_console.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {

int redCells(const TextConsole& console) {
  int red = 0;
  for (int column = 1; column <= consoleColumns; ++column) {
    red += console.cellAt(7, column).colour == 4 ? 1 : 0;
  }
  return red;
}

TEST(PacedLoop, SleepsBetweenSecondsAndShowsEveryOne) {
  // Ten idle minutes: about one wake-up a second, and no second missing from the Time line.
  ClockOnTimeline run(clockTime(9, 58, 0, 300ms));
  std::set<std::string> shown;
  run.machine.onWait([&](Machine::Duration) { shown.insert(timeLineOf(run.console)); });
  run.runClockUntil(600s);
  EXPECT_LE(run.machine.waits(), 610);
  EXPECT_EQ(shown.size(), 601u);  // 09:58:00 to 10:08:00, both ends shown
  EXPECT_TRUE(shown.count("09:58:00") && shown.count("10:00:00") && shown.count("10:07:59"));
}

TEST(PacedLoop, NewSecondIsDrawnAtTheHalfSecondItIsDue) {
  ClockOnTimeline run(clockTime(10, 0, 20, 100ms));
  std::vector<std::pair<Machine::Duration, std::string>> seen;
  run.machine.onWait([&](Machine::Duration at) { seen.emplace_back(at, timeLineOf(run.console)); });
  run.runClockUntil(2s);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(Machine::Duration(0ms), std::string("10:00:20")));
  EXPECT_EQ(seen[1], std::make_pair(Machine::Duration(400ms), std::string("10:00:21")));
  EXPECT_EQ(seen[2], std::make_pair(Machine::Duration(1400ms), std::string("10:00:22")));
}

TEST(PacedLoop, KeysAreTakenOnePerPassAndEscStillOpensTheQuestion) {
  // A burst of keys arrives at once; each pass takes one, without waiting for the next second,
  // and the Esc behind them opens the question.
  ClockOnTimeline run(clockTime(10, 0, 20, 100ms));
  for (const char* key : {"a", "b", "\r"}) {
    run.machine.typeKeyAt(200ms, key);
  }
  run.machine.typeKeyAt(200ms, "\x1b");
  run.runClockUntil(1s);
  EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 21), "Are you sure? Yes  No");
  ASSERT_FALSE(run.machine.sounds().empty());
  EXPECT_EQ(run.machine.sounds().front().startsAt, 200ms);
}

TEST(PacedLoop, TheWindowsCloseRequestOpensTheQuestionAsEscDoes) {
  ClockOnTimeline run(clockTime(10, 0, 20, 100ms));
  run.machine.typeKeyAt(200ms, std::string("\0\xFF", 2));
  run.runClockUntil(1s);
  EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 21), "Are you sure? Yes  No");
}

// What the screen showed at each wait: the Time line and the length of the red row.
struct Seen {
  std::string time;
  int red;
  bool operator==(const Seen&) const = default;
};

std::map<Machine::Duration, Seen> runWithJump(Machine::Duration start, Machine::Duration jumpAt,
                                              Machine::Duration jumpBy, Machine::Duration end) {
  ClockOnTimeline run(start);
  std::map<Machine::Duration, Seen> seen;
  bool jumped = false;
  run.machine.onWait([&](Machine::Duration at) {
    seen[at] = Seen{timeLineOf(run.console), redCells(run.console)};
    if (!jumped && at >= jumpAt) {
      run.machine.jumpWallClock(jumpBy);
      jumped = true;
    }
  });
  run.runClockUntil(end);
  return seen;
}

TEST(PacedLoop, ClockSetForwardShowsTheNewTimeAtTheNextPass) {
  const auto seen =
      runWithJump(clockTime(10, 0, 20, 100ms), 400ms, std::chrono::hours(1) + 20s, 2s);
  EXPECT_EQ(seen.at(400ms), (Seen{"10:00:21", 21}));
  EXPECT_EQ(seen.at(1400ms), (Seen{"11:00:42", 42}));
}

TEST(PacedLoop, ClockSetBackIsRightAgainByTheNextMinute) {
  const auto seen =
      runWithJump(clockTime(10, 0, 40, 100ms), 400ms, -(std::chrono::hours(1) + 30s), 51s);
  EXPECT_EQ(seen.at(400ms), (Seen{"10:00:41", 41}));
  // The bar never shortens itself: the longer red row stays until the minute turns.
  EXPECT_EQ(seen.at(1400ms), (Seen{"09:00:12", 41}));
  EXPECT_EQ(seen.at(48400ms), (Seen{"09:00:59", 59}));
  EXPECT_EQ(seen.at(49400ms), (Seen{"09:01:00", 0}));
  EXPECT_EQ(seen.at(50400ms), (Seen{"09:01:01", 1}));
}

}  // namespace
