// The timer and the stopwatch: the count as one table on a timeline of its own, and the whole
// clock counting on a test timeline: its faces, its seconds at their own instants, the keys, the
// exit question, the ringing, and a wall clock that jumps or a machine that sleeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/count.h"
#include "display/count_watch.h"
#include "tests/support/big_digits.h"
#include "tests/support/clock_on_timeline.h"
#include "tests/support/face.h"

namespace {

using Duration = Machine::Duration;
using Sound = FakeMachine::Sound;
constexpr Duration never = Duration::max();

TEST(Count, WhatItShowsAndWhenItNextTurns) {
  enum class Act { begin, pauseOrResume };
  struct Step {
    Duration at;
    Act act;
  };
  struct Look {
    Duration at;
    const char* shows;
    Duration nextTurn;
    bool runOut;
  };
  struct Case {
    const char* label;
    CountMode mode;
    std::chrono::seconds length;
    std::vector<Step> steps;  // each before the looks that come after it
    std::vector<Look> looks;
  };
  const std::vector<Case> cases = {
      {"a timer of 3 s: the whole seconds left, rounded up, then zero",
       CountMode::timer,
       3s,
       {{10s, Act::begin}},
       {{10s, "00:00:03", 11s, false},
        {10500ms, "00:00:03", 11s, false},
        {11s, "00:00:02", 12s, false},
        {12999ms, "00:00:01", 13s, false},
        {13s, "00:00:00", never, true},
        {20s, "00:00:00", never, true}}},
      {"a timer of 25 min",
       CountMode::timer,
       25min,
       {{0s, Act::begin}},
       {{0s, "00:25:00", 1s, false},
        {1ns, "00:25:00", 1s, false},
        {60s, "00:24:00", 61s, false},
        {1499s + 500ms, "00:00:01", 1500s, false}}},
      {"the longest timer",
       CountMode::timer,
       99h + 59min + 59s,
       {{0s, Act::begin}},
       {{0s, "99:59:59", 1s, false},
        {1s, "99:59:58", 2s, false},
        {36000s, "89:59:59", 36001s, false}}},
      {"a stopwatch: the whole seconds counted",
       CountMode::stopwatch,
       0s,
       {{0s, Act::begin}},
       {{0s, "00:00:00", 1s, false},
        {999ms, "00:00:00", 1s, false},
        {1s, "00:00:01", 2s, false},
        {3200ms, "00:00:03", 4s, false},
        {3600s, "01:00:00", 3601s, false}}},
      {"a stopwatch stops at 99:59:59",
       CountMode::stopwatch,
       0s,
       {{5s, Act::begin}},
       {{5s + 359998s, "99:59:58", 5s + 359999s, false},
        {5s + 359999s, "99:59:59", never, false},
        {400000s, "99:59:59", never, false}}},
      {"paused, it stands still; resumed, its seconds turn a counted second apart",
       CountMode::stopwatch,
       0s,
       {{0s, Act::begin}, {2500ms, Act::pauseOrResume}, {100s, Act::pauseOrResume}},
       {{100s, "00:00:02", 100500ms, false},
        {100500ms, "00:00:03", 101500ms, false},
        {160s, "00:01:02", 160500ms, false}}},
      {"while paused",
       CountMode::stopwatch,
       0s,
       {{0s, Act::begin}, {2500ms, Act::pauseOrResume}},
       {{2500ms, "00:00:02", never, false}, {100s, "00:00:02", never, false}}},
      {"a paused timer does not run out",
       CountMode::timer,
       3s,
       {{0s, Act::begin}, {2900ms, Act::pauseOrResume}},
       {{10s, "00:00:01", never, false}}},
      {"a paused timer run on to its end",
       CountMode::timer,
       3s,
       {{0s, Act::begin}, {2900ms, Act::pauseOrResume}, {20s, Act::pauseOrResume}},
       {{20s, "00:00:01", 20100ms, false}, {20100ms, "00:00:00", never, true}}},
      {"begun again",
       CountMode::stopwatch,
       0s,
       {{0s, Act::begin}, {7300ms, Act::begin}},
       {{7300ms, "00:00:00", 8300ms, false}, {9300ms, "00:00:02", 10300ms, false}}},
      {"begun again after a pause, it runs",
       CountMode::timer,
       90s,
       {{0s, Act::begin}, {2s, Act::pauseOrResume}, {5s, Act::begin}},
       {{6s, "00:01:29", 7s, false}}},
      {"begun again after it ran out",
       CountMode::timer,
       2s,
       {{0s, Act::begin}, {10s, Act::begin}},
       {{10s, "00:00:02", 11s, false}, {12s, "00:00:00", never, true}}},
      {"not begun, it stands at its beginning",
       CountMode::timer,
       90s,
       {},
       {{5s, "00:01:30", never, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Count count(c.mode, c.length);
    std::size_t step = 0;
    for (const Look& look : c.looks) {
      for (; step < c.steps.size() && c.steps[step].at <= look.at; ++step) {
        if (c.steps[step].act == Act::begin) {
          count.begin(c.steps[step].at);
        } else {
          count.pauseOrResume(c.steps[step].at);
        }
      }
      SCOPED_TRACE(testing::PrintToString(look.at.count()) + " ns");
      EXPECT_EQ(count.textAt(look.at), look.shows);
      EXPECT_EQ(count.nextTurnAfter(look.at), look.nextTurn);
      EXPECT_EQ(count.runOutAt(look.at), look.runOut);
    }
  }
}

TEST(Count, KeysThatActOnIt) {
  const std::vector<std::pair<std::string, CountKey>> cases = {
      {" ", CountKey::pauseOrResume}, {"r", CountKey::beginAgain},
      {"R", CountKey::beginAgain},    {"\x1b", CountKey::none},
      {"x", CountKey::none},          {"", CountKey::none},
      {"  ", CountKey::none},         {std::string("\0\x13", 2), CountKey::none},
  };
  for (const auto& [key, action] : cases) {
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_EQ(countKeyOf(key), action);
  }
}

FaceOptions timerOf(std::chrono::seconds length) {
  FaceOptions face;
  face.count = CountMode::timer;
  face.timerLength = length;
  return face;
}

FaceOptions stopwatch() {
  FaceOptions face;
  face.count = CountMode::stopwatch;
  return face;
}

// What the big digits showed, and from which wait on: one entry for each change, from the
// screens the run kept. The blank halves of a run-out timer's flashing are left out.
struct Shown {
  Duration at;
  std::string digits;
  bool operator==(const Shown&) const = default;
};
std::vector<Shown> digitChanges(const ClockOnTimeline& run) {
  std::vector<Shown> changes;
  for (const Snapshot& screen : run.screens()) {
    const std::string digits = sixDigitsOf(screen.screen);
    if (digits == "??:??:??") {
      continue;
    }
    if (changes.empty() || changes.back().digits != digits) {
      changes.push_back({screen.at, digits});
    }
  }
  return changes;
}

// The runs start here, clear of the top of an hour and of second "00": the time of day turns
// 0.2 s, 1.2 s, ... into the timeline.
constexpr Duration start = clockTime(10, 1, 10, 300ms);
constexpr LocalDate tuesday{2026, 12, 22, 2};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << shown.digits << " at " << std::chrono::duration<double>(shown.at).count() << " s";
}

TEST(CountFace, TheCountInTheSixDigitLayoutAndTheRestAsTheFaceIs) {
  struct Case {
    const char* label;
    Duration start;
    FaceOptions face;
    const char* golden;
  };
  // A count whose digits read as the time of day does: the face is that time's 24-hour face,
  // cell for cell, its Time line and seconds bar the time of day's, with no A or P even on the
  // 12-hour dial.
  FaceOptions withTwentyFourHour = timerOf(9h + 5min + 3s);
  withTwentyFourHour.dial = HourDial::twentyFourHour;
  const std::vector<Case> cases = {
      {"a timer of 09:05:03 at 09:05:03", clockTime(9, 5, 3), timerOf(9h + 5min + 3s),
       "090503-24-hour"},
      {"with --24-hour", clockTime(9, 5, 3), withTwentyFourHour, "090503-24-hour"},
      {"a stopwatch at midnight", clockTime(0, 0, 0), stopwatch(), "000000-24-hour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(c.start);
    run.face = c.face;
    run.runClockUntil(100ms);
    const std::string differences =
        faceDifferences(goldenFace(c.golden), faceOf(run.console).text());
    EXPECT_TRUE(differences.empty()) << "not the face of tests/data/faces/" << c.golden << ".txt:\n"
                                     << differences;
  }
}

TEST(CountFace, HoursUpToNinetyNineInTheDigitsColour) {
  for (const auto& [length, digits] : std::vector<std::pair<std::chrono::seconds, std::string>>{
           {25h, "25:00:00"}, {99h + 59min + 59s, "99:59:59"}, {90s, "00:01:30"}}) {
    SCOPED_TRACE(digits);
    ClockOnTimeline run(start);
    run.face = timerOf(length);
    run.face.digitColour = 14;
    run.runClockUntil(100ms);
    EXPECT_EQ(sixDigitsOf(run.console), digits);
    // The top rows of 0, 2 and 9 are whole: the hour's tens in yellow, columns 2 to 11.
    EXPECT_EQ(rowColours(run.console, 10).substr(0, 12), "." + std::string(10, 'e') + ".");
  }
}

TEST(CountTiming, ATimerOfThreeSecondsTurnsAtItsOwnSecondsAndRingsAtZero) {
  ClockOnTimeline run(start);
  run.face = timerOf(3s);
  run.keepScreens();
  run.runClockUntil(70s);
  EXPECT_EQ(
      digitChanges(run),
      (std::vector<Shown>{{0s, "00:00:03"}, {1s, "00:00:02"}, {2s, "00:00:01"}, {3s, "00:00:00"}}));
  // The time of day's seconds keep their own instants.
  ASSERT_NE(run.firstShowing("10:01:13"), nullptr);
  EXPECT_EQ(run.firstShowing("10:01:13")->at, 2200ms);
  // The alarm's tune from the pass that shows 00:00:00, a minute of it, then nothing.
  const std::vector<Sound>& sounds = run.machine.sounds();
  ASSERT_GE(sounds.size(), 3U);
  EXPECT_EQ(sounds[0], (Sound{3s, 784, 175ms}));
  EXPECT_EQ(sounds[1], (Sound{3175ms, 0, 25ms}));
  EXPECT_EQ(sounds[2], (Sound{3200ms, 659, 175ms}));
  EXPECT_EQ(sounds.back().startsAt + sounds.back().length, 63s);
  EXPECT_EQ(sixDigitsOf(run.console), "00:00:00");
}

TEST(CountTiming, AQuietCountWakesTwiceASecondAndDrawsEachOfItsSecondsWhenDue) {
  ClockOnTimeline run(start);
  run.face = stopwatch();
  run.keepScreens();
  run.runClockUntil(600s + 500ms);
  const std::vector<Shown> changes = digitChanges(run);
  ASSERT_EQ(changes.size(), 601U);
  for (std::size_t second = 0; second < changes.size(); ++second) {
    EXPECT_EQ(changes[second].at, std::chrono::seconds(second)) << changes[second].digits;
  }
  EXPECT_EQ(changes.back().digits, "00:10:00");
  EXPECT_LE(run.machine.waits(), 1210);
}

TEST(CountTiming, TheHoursChimeSoundsOnceAndTheCountsSecondsDoNotWaitForIt) {
  // 10:59:58.3: 11:00:00 reads from 1.2 s to 2.2 s on the timeline, through two passes (the
  // count's second at 2 s is one of them).
  for (const bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "with sound");
    ClockOnTimeline run(clockTime(10, 59, 58, 300ms), tuesday, muted);
    run.face = stopwatch();
    run.keepScreens();
    run.runClockUntil(3500ms);
    EXPECT_EQ(digitChanges(run),
              (std::vector<Shown>{
                  {0s, "00:00:00"}, {1s, "00:00:01"}, {2s, "00:00:02"}, {3s, "00:00:03"}}));
    // The minute's frame is drawn again at once: from the first screen of 11:00:00 the strip is
    // bare.
    const Snapshot* hour = run.firstShowing("11:00:00");
    ASSERT_NE(hour, nullptr);
    EXPECT_EQ(hour->at, 1200ms);
    EXPECT_EQ(rowColours(hour->screen, 7), "2." + std::string(76, '6') + ".2");
    if (muted) {
      EXPECT_TRUE(run.machine.sounds().empty());
    } else {
      // G, G, E flat once, from 1.2 s: 7/8 of a twentieth, a twentieth and an eighth at tempo
      // 60, each followed by its rest.
      EXPECT_EQ(run.machine.sounds(), (std::vector<Sound>{{1200ms, 784, 175ms},
                                                          {1375ms, 0, 25ms},
                                                          {1400ms, 784, 175ms},
                                                          {1575ms, 0, 25ms},
                                                          {1600ms, 622, 437500us},
                                                          {2037500us, 0, 62500us}}));
    }
  }
}

TEST(CountKeys, SpaceHoldsTheCountAndRStartsItAgain) {
  ClockOnTimeline run(start);
  run.face = stopwatch();
  run.machine.typeKeyAt(2500ms, " ");   // held at 00:00:02
  run.machine.typeKeyAt(10500ms, " ");  // on again: 00:00:03 is due at 11 s
  run.machine.typeKeyAt(15200ms, "R");  // from 00:00:00 again at once
  run.machine.typeKeyAt(17700ms, "r");
  run.keepScreens();
  run.runClockUntil(19s);
  EXPECT_EQ(digitChanges(run), (std::vector<Shown>{{0s, "00:00:00"},
                                                   {1s, "00:00:01"},
                                                   {2s, "00:00:02"},
                                                   {11s, "00:00:03"},
                                                   {12s, "00:00:04"},
                                                   {13s, "00:00:05"},
                                                   {14s, "00:00:06"},
                                                   {15s, "00:00:07"},
                                                   {15200ms, "00:00:00"},
                                                   {16200ms, "00:00:01"},
                                                   {17200ms, "00:00:02"},
                                                   {17700ms, "00:00:00"},
                                                   {18700ms, "00:00:01"}}));
  // Neither key asked the question nor made a sound.
  EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 17), "Press Esc to exit");
  EXPECT_TRUE(run.machine.sounds().empty());
}

TEST(CountKeys, InSecondZeroOfTheTimeOfDayToo) {
  // 10:05:00 reads from 10:04:59.5 on, 0.2 s into the timeline: the passes of that second read
  // no key for the clock, but the count takes its own.
  ClockOnTimeline run(clockTime(10, 4, 59, 300ms));
  run.face = stopwatch();
  run.machine.typeKeyAt(600ms, " ");
  run.machine.typeKeyAt(600ms, "\x1b");
  run.keepScreens();
  run.runClockUntil(3s);
  EXPECT_EQ(digitChanges(run), (std::vector<Shown>{{0s, "00:00:00"}}));
  // The Esc waited for second "01", from 1.2 s on.
  const auto asking =
      std::find_if(run.screens().begin(), run.screens().end(), [](const auto& seen) {
        return rowCharacters(seen.screen, 19).substr(1, 13) == "Are you sure?";
      });
  ASSERT_NE(asking, run.screens().end());
  EXPECT_GE(asking->at, 1200ms);
  EXPECT_LT(asking->at, 1500ms);
}

TEST(CountKeys, SpaceAndRDoNothingToTheClockWithoutACount) {
  // The default face and the 24-hour face, with and without the keys: the same screens.
  for (const HourDial dial : {HourDial::twelveHour, HourDial::twentyFourHour}) {
    SCOPED_TRACE(dial == HourDial::twelveHour ? "default face" : "24-hour");
    std::array<std::map<Duration, std::string>, 2> screens;
    for (std::size_t withKeys = 0; withKeys < 2; ++withKeys) {
      ClockOnTimeline run(start);
      run.face.dial = dial;
      if (withKeys == 1) {
        for (const char* key : {" ", "r", "R"}) {
          run.machine.typeKeyAt(1700ms, key);
        }
      }
      run.keepScreens();
      run.runClockUntil(4s);
      for (const Snapshot& screen : run.screens()) {
        screens[withKeys][screen.at] = faceOf(screen.screen).text();
      }
      EXPECT_TRUE(run.machine.sounds().empty());
    }
    ASSERT_GE(screens[0].size(), 4U);
    for (const auto& [at, face] : screens[0]) {
      SCOPED_TRACE(testing::PrintToString(at.count()));
      ASSERT_EQ(screens[1].count(at), 1U);
      EXPECT_EQ(screens[1].at(at), face);
    }
  }
}

TEST(CountAndQuestion, NReturnsToTheCountWithTheQuestionsSecondsCounted) {
  struct Case {
    const char* label;
    std::vector<std::pair<Duration, std::string>> keys;
    const char* asked;       // while the question shows
    const char* afterwards;  // at 70.5 s
  };
  const std::string credit(1, static_cast<char>(130));
  // 25 min less 5.2 s is 1494.8 s left, shown as 00:24:55; less 70.5 s, 1429.5 s: 00:23:50.
  const std::vector<Case> cases = {
      {"N after a minute", {{5200ms, "\x1b"}, {65200ms, "n"}}, "00:24:55", "00:23:50"},
      {"the credit", {{5200ms, "\x1b"}, {9200ms, credit}}, "00:24:55", "00:23:50"},
      // Held at 1497.5 s left, through the question.
      {"paused, it stays paused",
       {{2500ms, " "}, {5200ms, "\x1b"}, {65200ms, "N"}},
       "00:24:58",
       "00:24:58"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(start);
    run.face = timerOf(25min);
    for (const auto& [at, key] : c.keys) {
      run.machine.typeKeyAt(at, key);
    }
    run.keepScreens();
    run.runClockUntil(70500ms);
    EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 17), "Press Esc to exit");
    EXPECT_EQ(sixDigitsOf(run.console), c.afterwards);
    const auto asking =
        std::find_if(run.screens().begin(), run.screens().end(), [](const auto& seen) {
          return rowCharacters(seen.screen, 19).substr(1, 13) == "Are you sure?";
        });
    ASSERT_NE(asking, run.screens().end());
    EXPECT_EQ(sixDigitsOf(asking->screen), c.asked);
  }
}

TEST(CountAndQuestion, ATimerThatRanOutDuringTheQuestionRingsWhenTheClockComesBack) {
  ClockOnTimeline run(start);
  run.face = timerOf(5s);
  run.machine.typeKeyAt(2200ms, "\x1b");
  run.machine.typeKeyAt(9200ms, "n");
  run.keepScreens();
  run.runClockUntil(12s);
  const std::vector<Shown> changes = digitChanges(run);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().digits, "00:00:00");
  EXPECT_GT(changes.back().at, 9200ms);
  EXPECT_LT(changes.back().at, 9500ms);
  // After the question's tones, the tune.
  const std::vector<Sound>& sounds = run.machine.sounds();
  const auto tune = std::find_if(sounds.begin(), sounds.end(),
                                 [](const Sound& sound) { return sound.frequency == 784; });
  ASSERT_NE(tune, sounds.end());
  EXPECT_GT(tune->startsAt, 9200ms);
  EXPECT_LT(tune->startsAt, 9500ms);
}

TEST(CountRinging, AKeyOnlyStopsItAndOneKeyStopsTheAlarmWithIt) {
  struct Case {
    const char* label;
    std::string key;
  };
  for (const Case& c : std::vector<Case>{{"R", "r"}, {"Space", " "}, {"Esc", "\x1b"}}) {
    SCOPED_TRACE(c.label);
    // The alarm at 10:05 rings from 29.2 s into the timeline, and a timer of 30 s from 30 s.
    ClockOnTimeline run(clockTime(10, 4, 30, 300ms));
    run.face = timerOf(30s);
    run.face.alarm = AlarmTime{10, 5};
    run.machine.typeKeyAt(34500ms, c.key);
    run.keepScreens();
    run.runClockUntil(40s);
    EXPECT_EQ(digitChanges(run).back(), (Shown{30s, "00:00:00"}));
    // The pass of the key stopped both, and nothing was queued after it; the question stayed
    // away.
    const auto afterKey = std::find_if(run.screens().begin(), run.screens().end(),
                                       [](const Snapshot& seen) { return seen.at >= 34500ms; });
    ASSERT_NE(afterKey, run.screens().end());
    EXPECT_EQ(afterKey->at, 34500ms);
    EXPECT_EQ(run.machine.sounds().size(), afterKey->sounds);
    EXPECT_GT(run.machine.silences(), 0);
    EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 17), "Press Esc to exit");
  }
}

TEST(CountRinging, RAfterTheRingingStartsTheTimerAgainAndItRingsAgain) {
  ClockOnTimeline run(start);
  run.face = timerOf(2s);
  run.machine.typeKeyAt(4s, "x");  // stops the ringing
  run.machine.typeKeyAt(5s, "R");  // starts again
  run.keepScreens();
  run.runClockUntil(10s);
  EXPECT_EQ(digitChanges(run), (std::vector<Shown>{{0s, "00:00:02"},
                                                   {1s, "00:00:01"},
                                                   {2s, "00:00:00"},
                                                   {5s, "00:00:02"},
                                                   {6s, "00:00:01"},
                                                   {7s, "00:00:00"}}));
  std::vector<Duration> rings;
  const std::vector<Sound>& sounds = run.machine.sounds();
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    if (i == 0 || sounds[i].startsAt > sounds[i - 1].startsAt + sounds[i - 1].length) {
      rings.push_back(sounds[i].startsAt);
    }
  }
  EXPECT_EQ(rings, (std::vector<Duration>{2s, 7s}));
}

// The hour's tens' top row, columns 2 to 11, as the screen at `at` showed it: ten cells of one
// colour for a lit "0", ten blanks while the digits are dark.
std::string hourTensTop(const ClockOnTimeline& run, Duration at) {
  const auto seen = std::find_if(run.screens().rbegin(), run.screens().rend(),
                                 [at](const Snapshot& shown) { return shown.at <= at; });
  if (seen == run.screens().rend()) {
    return "no screen";
  }
  const std::string characters = rowCharacters(seen->screen, 10);
  const std::string shape = characters.rfind(" \u2588\u2588\u2588", 0) == 0  ? "lit"
                            : characters.rfind(std::string(12, ' '), 0) == 0 ? "dark"
                                                                             : characters;
  return shape + " " + rowColours(seen->screen, 10).substr(1, 10);
}

TEST(CountLook, APausedCountIsGreyAndARunOutTimerFlashesUntilAKey) {
  const auto lit = [](char colour) { return "lit " + std::string(10, colour); };
  const std::string dark = "dark " + std::string(10, '.');
  struct Look {
    Duration at;
    std::string top;
  };
  struct Case {
    const char* label;
    FaceOptions face;
    std::vector<std::pair<Duration, std::string>> keys;
    std::vector<Look> looks;
  };
  FaceOptions darkGreyStopwatch = stopwatch();
  darkGreyStopwatch.digitColour = 8;
  const std::vector<Case> cases = {
      {"a stopwatch held and let go",
       stopwatch(),
       {{2500ms, " "}, {5500ms, " "}},
       {{2400ms, lit('b')}, {2600ms, lit('8')}, {5400ms, lit('8')}, {5600ms, lit('b')}}},
      {"a dark grey stopwatch held", darkGreyStopwatch, {{2500ms, " "}}, {{2600ms, lit('7')}}},
      // Run out at 2 s: lit for half a second, dark for half a second, until the key at 4.2 s;
      // lit from then on, and dark no more.
      {"a timer run out",
       timerOf(2s),
       {{4200ms, "x"}},
       {{1900ms, lit('b')},
        {2400ms, lit('b')},
        {2600ms, dark},
        {3100ms, lit('b')},
        {3600ms, dark},
        {4100ms, lit('b')},
        {4300ms, lit('b')},
        {4700ms, lit('b')},
        {9700ms, lit('b')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClockOnTimeline run(start);
    run.face = c.face;
    for (const auto& [at, key] : c.keys) {
      run.machine.typeKeyAt(at, key);
    }
    run.keepScreens();
    run.runClockUntil(10s);
    for (const Look& look : c.looks) {
      EXPECT_EQ(hourTensTop(run, look.at), look.top)
          << "at " << std::chrono::duration<double>(look.at).count() << " s";
    }
    // No key stood for the question.
    EXPECT_EQ(rowCharacters(run.console, 19).substr(1, 17), "Press Esc to exit");
  }
}

TEST(CountTiming, TheWallClockSetByHoursOrTheMachineAsleepLeavesTheCountToRealTime) {
  // A 25-minute timer: the wall clock is set on 3 hours at 10 s and back 5 hours at 20 s, and the
  // machine sleeps 10 minutes at 30 s. It rings 25 minutes after it began, 15 of them awake.
  ClockOnTimeline run(start, tuesday, true);
  run.face = timerOf(25min);
  std::vector<std::pair<std::string, std::string>> shown;  // the Time line, the digits
  bool setOn = false;
  bool setBack = false;
  bool slept = false;
  run.keepScreens([&](std::size_t) {
    const Snapshot& last = run.screens().back();
    if (last.at == 15s || last.at == 25s || last.at == 35s) {
      shown.emplace_back(timeLineOf(last.screen), sixDigitsOf(last.screen));
    }
    if (!setOn && last.at >= 10s) {
      run.machine.jumpWallClock(3h);
      setOn = true;
    } else if (!setBack && last.at >= 20s) {
      run.machine.jumpWallClock(-5h);
      setBack = true;
    } else if (!slept && last.at >= 30s) {
      run.machine.sleepMachine(10min);
      slept = true;
    }
  });
  run.runClockUntil(16min);
  EXPECT_EQ(shown,
            (std::vector<std::pair<std::string, std::string>>{
                {"13:01:25", "00:24:45"}, {"08:01:35", "00:24:35"}, {"08:11:45", "00:14:25"}}));
  ASSERT_FALSE(run.machine.sounds().empty());
  EXPECT_EQ(run.machine.sounds().front().startsAt, 15min);
}

}  // namespace
