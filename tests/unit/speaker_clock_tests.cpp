#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/speaker_clock.h"
#include "tests/support/clock_on_timeline.h"

namespace {

using Sound = FakeMachine::Sound;

// One clock tick is 1/18.2 s; these are its multiples to the nearest nanosecond.
constexpr Machine::Duration oneTick = 54'945'055ns;
constexpr Machine::Duration twoTicks = 109'890'110ns;
constexpr Machine::Duration fifteenTicks = 824'175'824ns;
constexpr Machine::Duration ticks36 = 1'978'021'978ns;
constexpr Machine::Duration ticks55 = 3'021'978'022ns;

TEST(SpeakerClock, TonesInARowSoundOneAfterAnother) {
  ClockOnTimeline rig;
  rig.clock.playTone(1000, 1);
  rig.clock.playTone(2000, 1);
  rig.clock.playTone(3000, 1);
  const std::vector<Sound> expected = {
      {0ns, 1000, oneTick},
      {oneTick, 2000, oneTick},
      {twoTicks, 3000, oneTick},
  };
  EXPECT_EQ(rig.machine.sounds(), expected);
  // The last tone is only started: the call returns while it sounds.
  EXPECT_EQ(rig.machine.elapsed(), twoTicks);
  EXPECT_EQ(rig.machine.silences(), 0);
}

TEST(SpeakerClock, ZeroTicksSilencesAtOnceWithoutWaiting) {
  ClockOnTimeline rig;
  rig.clock.playTone(440, 15);
  rig.clock.playTone(440, 0);
  EXPECT_EQ(rig.machine.silences(), 1);
  EXPECT_EQ(rig.machine.elapsed(), 0ns);
  // Nothing sounds any more, so the next tone need not wait for the silenced one.
  rig.clock.playTone(880, 1);
  const std::vector<Sound> expected = {{0ns, 440, fifteenTicks}, {0ns, 880, oneTick}};
  EXPECT_EQ(rig.machine.sounds(), expected);
  EXPECT_EQ(rig.machine.elapsed(), 0ns);
}

TEST(SpeakerClock, ChimeQueuesItsNotesAndRestsAndReturnsWhenTheyEnd) {
  ClockOnTimeline rig;
  rig.clock.playTune("T60 o3  L20 Gg L8 E-");
  const std::vector<Sound> expected = {
      {0ms, 784, 175ms}, {175ms, 0, 25ms},       {200ms, 784, 175ms},
      {375ms, 0, 25ms},  {400ms, 622, 437500us}, {837500us, 0, 62500us},
  };
  EXPECT_EQ(rig.machine.sounds(), expected);
  EXPECT_EQ(rig.machine.elapsed(), 900ms);
}

TEST(SpeakerClock, TuneFollowsAToneThatStillSounds) {
  ClockOnTimeline rig;
  rig.clock.playTone(440, 15);
  rig.clock.playTune("T60 O3 L20 G");
  const std::vector<Sound> expected = {
      {0ns, 440, fifteenTicks}, {fifteenTicks, 784, 175ms}, {fifteenTicks + 175ms, 0, 25ms}};
  EXPECT_EQ(rig.machine.sounds(), expected);
  EXPECT_EQ(rig.machine.elapsed(), fifteenTicks + 200ms);
}

TEST(SpeakerClock, TuneSettingsLastFromOneTuneToTheNext) {
  ClockOnTimeline rig;
  rig.clock.playTune("O3 L8");
  EXPECT_TRUE(rig.machine.sounds().empty());
  rig.clock.playTune("C");
  const std::vector<Sound> expected = {{0ns, 523, 218750us}, {218750us, 0, 31250us}};
  EXPECT_EQ(rig.machine.sounds(), expected);
  EXPECT_EQ(rig.machine.elapsed(), 250ms);
}

struct PauseCase {
  int seconds;
  Machine::Duration waited;
};

TEST(SpeakerClock, PauseWaitsWholeTicks) {
  const std::vector<PauseCase> cases = {
      {1, 989'010'989ns},  // 18 ticks
      {2, ticks36},
      {3, ticks55},
      {5, 5s},  // 91 ticks
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s");
    ClockOnTimeline rig;
    rig.clock.pauseSeconds(c.seconds);
    EXPECT_EQ(rig.machine.elapsed(), c.waited);
    EXPECT_TRUE(rig.machine.sounds().empty());
  }
}

TEST(SpeakerClock, KeyEndsThePauseAndStaysQueued) {
  ClockOnTimeline rig;
  rig.machine.typeKeyAt(500ms, "x");
  rig.clock.pauseSeconds(2);
  EXPECT_EQ(rig.machine.elapsed(), 500ms);
  EXPECT_EQ(rig.console.readKey(), "x");
  EXPECT_EQ(rig.console.readKey(), "");
}

TEST(SpeakerClock, PauseOfZeroWaitsForAKeyOnly) {
  ClockOnTimeline rig;
  rig.machine.typeKeyAt(7s, "a");
  rig.clock.pauseSeconds(0);
  EXPECT_EQ(rig.machine.elapsed(), 7s);
  EXPECT_EQ(rig.console.readKey(), "a");
}

TEST(SpeakerClock, ToneSoundsOnThroughAPause) {
  ClockOnTimeline rig;
  rig.clock.playTone(440, 15);
  rig.clock.pauseSeconds(2);
  EXPECT_EQ(rig.machine.silences(), 0);
  const std::vector<Sound> expected = {{0ns, 440, fifteenTicks}};
  EXPECT_EQ(rig.machine.sounds(), expected);
  EXPECT_EQ(rig.machine.elapsed(), ticks36);
}

struct TimeCase {
  Machine::Duration sinceMidnight;
  const char* text;
};

TEST(SpeakerClock, TimeOfDayRoundsToTheNearestSecond) {
  const std::vector<TimeCase> cases = {
      {clockTime(23, 59, 59, 500ms), "00:00:00"}, {clockTime(23, 59, 59, 499ms), "23:59:59"},
      {clockTime(12, 34, 56, 499ms), "12:34:56"}, {clockTime(12, 34, 56, 500ms), "12:34:57"},
      {clockTime(0, 59, 59, 600ms), "01:00:00"},  {clockTime(9, 59, 59, 500ms), "10:00:00"},
      {clockTime(0, 0, 0), "00:00:00"},           {clockTime(13, 5, 7, 1ms), "13:05:07"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    ClockOnTimeline rig(c.sinceMidnight);
    EXPECT_EQ(rig.clock.timeOfDay(), c.text);
  }
}

struct ChangeCase {
  const char* name;
  Machine::Duration start;
  Machine::Duration keyAt;  // 0: no key
  Machine::Duration returnsAfter;
};

TEST(SpeakerClock, WaitForChangeEndsAtTheNextHalfSecondOrAKey) {
  const std::vector<ChangeCase> cases = {
      {"from .2 until .5", clockTime(10, 0, 0, 200ms), 0ns, 300ms},
      {"from .5 exactly a whole second", clockTime(10, 0, 0, 500ms), 0ns, 1s},
      {"from .9 until the next .5", clockTime(10, 0, 0, 900ms), 0ns, 600ms},
      {"a key comes first", clockTime(10, 0, 0, 200ms), 100ms, 100ms},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockOnTimeline rig(c.start);
    if (c.keyAt > 0ns) {
      rig.machine.typeKeyAt(c.keyAt, "k");
    }
    rig.clock.timeOfDay();  // what the pass before the wait showed
    rig.clock.waitForChange();
    EXPECT_EQ(rig.machine.elapsed(), c.returnsAfter);
  }
}

TEST(SpeakerClock, WaitForChangeReturnsAtOnceWhenTheClockAlreadyMovedOn) {
  // A pass that plays the chime from 13:00:00.6 ends after 13:00:01.5: the second it missed must
  // be shown at once, not a second later.
  ClockOnTimeline rig(clockTime(13, 0, 0, 600ms));
  EXPECT_EQ(rig.clock.timeOfDay(), "13:00:01");
  rig.clock.playTune("T60 o3 L20 Gg L8 E-");
  EXPECT_EQ(rig.machine.elapsed(), 900ms);
  rig.clock.waitForChange();
  EXPECT_EQ(rig.machine.elapsed(), 900ms);
  EXPECT_EQ(rig.clock.timeOfDay(), "13:00:02");
}

TEST(SpeakerClock, LimitsOfTheArgumentsAreLegal) {
  ClockOnTimeline rig;
  rig.clock.playTone(37, 1);
  rig.clock.playTone(32767, 65535);
  rig.clock.playTone(32767, 0);
  const std::vector<Sound> expected = {
      {0ns, 37, oneTick}, {oneTick, 32767, 3'600'824'175'824ns},  // 65535 ticks
  };
  EXPECT_EQ(rig.machine.sounds(), expected);
}

struct IllegalCase {
  const char* name;
  void (*call)(SpeakerClock&);
};

TEST(SpeakerClockDeathTest, IllegalArgumentsEndTheProgram) {
  const std::vector<IllegalCase> cases = {
      {"frequency 36", [](SpeakerClock& s) { s.playTone(36, 1); }},
      {"frequency 32768", [](SpeakerClock& s) { s.playTone(32768, 1); }},
      {"negative ticks", [](SpeakerClock& s) { s.playTone(440, -1); }},
      {"65536 ticks", [](SpeakerClock& s) { s.playTone(440, 65536); }},
      {"bad frequency with 0 ticks", [](SpeakerClock& s) { s.playTone(20, 0); }},
      {"tune outside the notation", [](SpeakerClock& s) { s.playTune("X"); }},
      {"negative pause", [](SpeakerClock& s) { s.pauseSeconds(-1); }},
  };
  for (const IllegalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockOnTimeline rig;
    EXPECT_EXIT(c.call(rig.clock), testing::ExitedWithCode(1), "Illegal function call");
  }
}

}  // namespace
