// The alarm: when it starts ringing, as one table of readings, and how it rings on a test
// timeline: its own tune, over and over without holding up the face, for a minute at most or
// until a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "display/alarm.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {

using Duration = Machine::Duration;
using Sound = FakeMachine::Sound;

constexpr LocalDate tuesday{2026, 12, 22, 2};
constexpr LocalDate wednesday{2026, 12, 23, 3};

constexpr int at(int hours, int minutes, int seconds) {
  return (hours * 60 + minutes) * 60 + seconds;
}

TEST(AlarmStartsNow, TheFirstPassOfTheDayToReachItsMinute) {
  struct Case {
    const char* label;
    AlarmTime alarm;
    std::optional<AlarmReading> previous;
    AlarmReading current;
    std::optional<LocalDate> lastRang;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"the minute begins", {7, 30}, {{tuesday, at(7, 29, 59)}}, {tuesday, at(7, 30, 0)}, {}, true},
      {"a second into it, already reached",
       {7, 30},
       {{tuesday, at(7, 30, 0)}},
       {tuesday, at(7, 30, 1)},
       tuesday,
       false},
      {"a pass skipped the minute's first second",
       {7, 30},
       {{tuesday, at(7, 29, 59)}},
       {tuesday, at(7, 30, 2)},
       {},
       true},
      {"not yet", {7, 30}, {{tuesday, at(7, 29, 58)}}, {tuesday, at(7, 29, 59)}, {}, false},
      {"the first pass of a clock started after it",
       {7, 30},
       {},
       {tuesday, at(7, 31, 0)},
       {},
       false},
      {"the first pass of a clock started in its minute",
       {7, 30},
       {},
       {tuesday, at(7, 30, 0)},
       {},
       false},
      {"the second pass of a clock started after it",
       {7, 30},
       {{tuesday, at(7, 31, 0)}},
       {tuesday, at(7, 31, 1)},
       {},
       false},
      {"the clocks spring from 02:00 to 03:00: 02:30 rings at 03:00",
       {2, 30},
       {{tuesday, at(1, 59, 59)}},
       {tuesday, at(3, 0, 0)},
       {},
       true},
      {"the clocks fall back from 03:00 to 02:00: not twice",
       {2, 30},
       {{tuesday, at(2, 29, 59)}},
       {tuesday, at(2, 30, 0)},
       tuesday,
       false},
      {"set back before it, the same day",
       {7, 30},
       {{tuesday, at(7, 29, 59)}},
       {tuesday, at(7, 30, 0)},
       tuesday,
       false},
      {"set back across it: nothing reached now",
       {7, 30},
       {{tuesday, at(7, 35, 0)}},
       {tuesday, at(7, 25, 0)},
       tuesday,
       false},
      {"the next day",
       {7, 30},
       {{wednesday, at(7, 29, 59)}},
       {wednesday, at(7, 30, 0)},
       tuesday,
       true},
      {"midnight", {0, 0}, {{tuesday, at(23, 59, 59)}}, {wednesday, at(0, 0, 0)}, {}, true},
      {"the last minute of the day",
       {23, 59},
       {{tuesday, at(23, 58, 59)}},
       {tuesday, at(23, 59, 0)},
       {},
       true},
      {"after a night the clock did not run",
       {7, 30},
       {{tuesday, at(20, 0, 0)}},
       {wednesday, at(9, 0, 0)},
       tuesday,
       true},
      {"the morning after, before it",
       {7, 30},
       {{tuesday, at(20, 0, 0)}},
       {wednesday, at(6, 0, 0)},
       tuesday,
       false},
      {"set back a whole day",
       {7, 30},
       {{wednesday, at(7, 35, 0)}},
       {tuesday, at(7, 35, 1)},
       wednesday,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(alarmStartsNow(c.alarm, c.previous, c.current, c.lastRang), c.starts);
  }
}

// One repetition of the alarm's tune as the speaker gets it: G E D C D E, G E D C D in eighths
// at tempo 150 (0.2 s, 7/8 of it sounding), the last E a quarter, then 1.4 s of silence: 4 s.
std::vector<std::pair<int, Duration>> oneRepetition() {
  std::vector<std::pair<int, Duration>> pieces;
  for (const int frequency : {784, 659, 587, 523, 587, 659, 784, 659, 587, 523, 587}) {
    pieces.emplace_back(frequency, 175ms);
    pieces.emplace_back(0, 25ms);
  }
  pieces.emplace_back(659, 350ms);
  pieces.emplace_back(0, 50ms);
  pieces.emplace_back(0, 1400ms);
  return pieces;
}

FaceOptions alarmAt(int hour, int minute) {
  FaceOptions face;
  face.alarm = AlarmTime{hour, minute};
  return face;
}

// The sounds as (frequency, length), one after another with no gap: a sound that does not start
// where the one before it ended fails the test.
std::vector<std::pair<int, Duration>> backToBack(const std::vector<Sound>& sounds) {
  std::vector<std::pair<int, Duration>> pieces;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(sounds[i].startsAt, sounds[i - 1].startsAt + sounds[i - 1].length)
          << "a gap before sound " << i;
    }
    pieces.emplace_back(sounds[i].frequency, sounds[i].length);
  }
  return pieces;
}

// The time on the Time line.
std::string timeShown(const TextConsole& screen) { return rowCharacters(screen, 1).substr(7, 8); }

TEST(AlarmRinging, StartsWithItsMinuteAndRingsAMinuteWhileTheFaceGoesOn) {
  // 07:30:00 reads from 07:29:59.5 on: 1.3 s into the timeline.
  ClockOnTimeline run(clockTime(7, 29, 58, 200ms));
  run.face = alarmAt(7, 30);
  std::vector<std::pair<Duration, std::string>> shown;
  run.machine.onWait([&](Duration time) { shown.emplace_back(time, timeShown(run.console)); });
  run.runClockUntil(3min);

  const std::vector<Sound>& sounds = run.machine.sounds();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front().startsAt, 1300ms);
  // Fifteen repetitions back to back, and then nothing: a minute.
  std::vector<std::pair<int, Duration>> expected;
  for (int i = 0; i < 15; ++i) {
    const auto repetition = oneRepetition();
    expected.insert(expected.end(), repetition.begin(), repetition.end());
  }
  EXPECT_EQ(backToBack(sounds), expected);
  EXPECT_EQ(sounds.back().startsAt + sounds.back().length, 1300ms + 60s);

  // Every second of the minute shows on the Time line while it rings, each when it is due.
  for (int second = 1; second < 60; ++second) {
    const std::string time =
        "07:30:" + std::string(second < 10 ? "0" : "") + std::to_string(second);
    const auto first = std::find_if(shown.begin(), shown.end(),
                                    [&](const auto& seen) { return seen.second == time; });
    ASSERT_NE(first, shown.end()) << time << " never showed";
    EXPECT_EQ(first->first, 1300ms + std::chrono::seconds(second)) << time;
  }
}

TEST(AlarmRinging, AKeyStopsItWithinOnePassAndDoesNothingElse) {
  struct Case {
    const char* label;
    Duration keyAt;
  };
  // In the alarm's first second, when the passes read no keys for the clock; and later.
  const std::vector<Case> cases = {{"in second 00", 1500ms}, {"in second 05", 6700ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(clockTime(7, 29, 58, 200ms));
    run.face = alarmAt(7, 30);
    run.machine.typeKeyAt(c.keyAt, "\x1b");
    run.keepScreens();
    run.runClockUntil(c.keyAt + 30s);
    EXPECT_EQ(run.machine.silences(), 1);
    // The pass the key woke silenced it and queued nothing more, and the Esc did not ask the
    // question.
    const auto afterKey = std::find_if(run.screens().begin(), run.screens().end(),
                                       [&](const Snapshot& shown) { return shown.at >= c.keyAt; });
    ASSERT_NE(afterKey, run.screens().end());
    EXPECT_EQ(afterKey->at, c.keyAt);
    EXPECT_EQ(run.machine.sounds().size(), afterKey->sounds);
    EXPECT_GT(afterKey->sounds, 0U);
    EXPECT_EQ(rowCharacters(run.screens().back().screen, 19).substr(1, 17), "Press Esc to exit");
  }
}

TEST(AlarmRinging, TheSecondEscAsksTheQuestion) {
  ClockOnTimeline run(clockTime(7, 29, 58, 200ms));
  run.face = alarmAt(7, 30);
  run.machine.typeKeyAt(4s, "\x1b");
  run.machine.typeKeyAt(6s, "\x1b");
  run.runClockUntil(7s);
  EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 21), "Are you sure? Yes  No");
  // The question's rising tones come at once, the ringing gone.
  const std::vector<Sound>& sounds = run.machine.sounds();
  ASSERT_GE(sounds.size(), 3U);
  EXPECT_EQ(sounds[sounds.size() - 3].frequency, 1000);
  EXPECT_EQ(sounds[sounds.size() - 3].startsAt, 6s);
}

TEST(AlarmRinging, OnceADay) {
  // Rung at 07:30; the wall clock set back to 07:29:00 at 07:31:00 comes past 07:30 again and
  // stays quiet; set on to 07:29:50 of the next day at 130 s, it rings again.
  ClockOnTimeline run(clockTime(7, 29, 58, 200ms));
  run.face = alarmAt(7, 30);
  bool setBack = false;
  bool nextDay = false;
  run.machine.onWait([&](Duration time) {
    if (!setBack && time >= 61300ms) {
      run.machine.jumpWallClock(-2min);
      setBack = true;
    }
    if (!nextDay && time >= 130s) {
      run.machine.jumpWallClock(std::chrono::hours(24) - 18200ms);
      nextDay = true;
    }
  });
  run.runClockUntil(150s);
  std::vector<Duration> starts;
  const std::vector<Sound>& sounds = run.machine.sounds();
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (i == 0 || sounds[i].startsAt > sounds[i - 1].startsAt + sounds[i - 1].length) {
      starts.push_back(sounds[i].startsAt);
    }
  }
  // The second day's 07:30:00 reads 10 s after the jump, at the pass of the half second.
  ASSERT_EQ(starts.size(), 2U) << testing::PrintToString(starts.size());
  EXPECT_EQ(starts[0], 1300ms);
  EXPECT_GE(starts[1], 139s);
  EXPECT_LT(starts[1], 141s);
}

TEST(AlarmRinging, AClockStartedAfterItsMinuteWaitsForTheNextDay) {
  ClockOnTimeline run(clockTime(7, 30, 10));
  run.face = alarmAt(7, 30);
  run.runClockUntil(2min);
  EXPECT_TRUE(run.machine.sounds().empty());
}

TEST(AlarmRinging, MuteSilencesTheChimeButNotTheAlarm) {
  // The alarm at the top of the hour: the muted chime keeps its 0.9 s, then the alarm rings.
  ClockOnTimeline run(clockTime(12, 59, 58, 200ms), tuesday, true);
  run.face = alarmAt(13, 0);
  run.runClockUntil(10s);
  const std::vector<Sound>& sounds = run.machine.sounds();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front().frequency, 784);
  EXPECT_EQ(sounds.front().startsAt, 1300ms + 900ms);
  for (const Sound& sound : sounds) {
    EXPECT_NE(sound.frequency, 622) << "the chime's E flat sounded";
  }
}

}  // namespace
