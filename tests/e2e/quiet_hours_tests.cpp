// The real binary with --quiet-hours, its sound through SDL's disk driver: no chime from the
// range's start, the chime again at its end, none at a midnight inside the range, and an alarm
// inside it still ringing. Each run waits on real seconds, so each is a ctest entry of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
struct QuietCase {
  const char* name;
  const char* startsAt;  // two seconds before the hour
  std::string arguments;
  const char* hourShown;  // the Time line three seconds later
  // The first tones heard, written by hand; none when the clock stays silent.
  std::vector<ExpectedPiece> tones;
};

// G, G, E flat: 7/8 of a twentieth at tempo 60 twice, then of an eighth.
const std::vector<ExpectedPiece> chime = {{784, 175}, {784, 175}, {622, 437.5}};
// The alarm's G E D, in eighths of tempo 150: not the chime.
const std::vector<ExpectedPiece> alarmOpening = {{784, 175}, {659, 175}, {587, 175}};

void PrintTo(const QuietCase& c, std::ostream* out) { *out << c.name; }

class QuietHoursOnFakeTime : public ClockOnFakeTimeTest,
                             public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietHoursOnFakeTime, TheChimeAtTheTopOfTheHour) {
  const QuietCase& c = GetParam();
  const ScratchFile audio("quiet.raw");
  TmuxSession session(
      80, 30,
      paneAroundClock(clockInPane(
          diskAudioVariables(audio.path()) + " " + fakeTimeVariables(c.startsAt), c.arguments)));
  ASSERT_TRUE(session.started()) << session.startError();
  ASSERT_TRUE(
      session.waitFor([&] { return timeLineOf(session.captureGrid()) == c.hourShown; }, 10s))
      << session.lastCapture();
  if (c.tones.empty()) {
    // SDL opens the device with the first tone: none came.
    EXPECT_FALSE(std::filesystem::exists(audio.path())) << "a sound at the top of the hour";
    return;
  }
  const pid_t clock = session.findProcess("blockclock");
  std::vector<HeardPiece> tones;
  EXPECT_TRUE(session.waitFor(
      [&] {
        tones = tonesOf(splitIntoPieces(readDiskAudio(audio.path())));
        return tones.size() >= c.tones.size();
      },
      8s))
      << describeSound(tones);
  tones.resize(std::min(tones.size(), c.tones.size()));
  EXPECT_EQ(soundDifferences(c.tones, tones), "") << describeSound(tones);
  EXPECT_TRUE(processRunning(clock));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, QuietHoursOnFakeTime,
    ::testing::Values(QuietCase{"TheirStartIsQuiet",
                                "@2026-12-22 21:59:58",
                                "--quiet-hours 22:00-07:00",
                                "22:00:03",
                                {}},
                      QuietCase{"TheirEndChimes", "@2026-12-22 06:59:58",
                                "--quiet-hours 22:00-07:00", "07:00:03", chime},
                      QuietCase{"AMidnightInsideThemIsQuiet",
                                "@2026-12-22 23:59:58",
                                "--quiet-hours 23:30-00:30",
                                "00:00:03",
                                {}},
                      QuietCase{"AnHourBeforeThemChimes", "@2026-12-22 21:59:58",
                                "--quiet-hours 22:30-07:00", "22:00:03", chime},
                      QuietCase{"AnAlarmInsideThemRings", "@2026-12-22 22:59:58",
                                "--quiet-hours 22:00-07:00 --alarm 23:00", "23:00:03",
                                alarmOpening}),
    [](const ::testing::TestParamInfo<QuietCase>& run) { return std::string(run.param.name); });
}  // namespace
