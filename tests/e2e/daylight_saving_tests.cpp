// The real binary in tmux across the nights a zone's clocks change, on a wall time that runs on
// under libfaketime: the Time line shows only times the zone has, and the hour that begins sounds
// its chime once, heard through SDL's disk driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
class DaylightSaving : public ClockOnFakeTimeTest {};
}  // namespace

TEST_F(DaylightSaving, OnlyRealTimesShowAndTheNewHourChimesOnce) {
  struct Case {
    const char* label;
    const char* zone;
    const char* startsAt;            // seconds since the epoch: 2 s before the clocks change
    std::vector<std::string> shown;  // the Time lines from the second after the start on
  };
  const std::vector<Case> cases = {
      {"Berlin, spring forward at 02:00 CET",
       "Europe/Berlin",
       "1774745997",
       {"01:59:58", "01:59:59", "03:00:00", "03:00:01", "03:00:02"}},
      {"Berlin, fall back at 03:00 CEST",
       "Europe/Berlin",
       "1792889997",
       {"02:59:58", "02:59:59", "02:00:00", "02:00:01", "02:00:02"}},
      {"New York, spring forward at 02:00 EST",
       "America/New_York",
       "1772953197",
       {"01:59:58", "01:59:59", "03:00:00", "03:00:01", "03:00:02"}},
  };
  // G, G, E flat: one chime.
  const std::vector<ExpectedPiece> chime = {
      {784, 175}, {0, 25}, {784, 175}, {0, 25}, {622, 437.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchFile audio("daylight_saving.raw");
    TmuxSession session(
        80, 30,
        paneAroundClock(clockInPane(diskAudioVariables(audio.path()) + " " +
                                        fakeTimeVariables(std::string("@") + c.startsAt) +
                                        " FAKETIME_FMT=%s TZ=" + c.zone,
                                    "")));
    ASSERT_TRUE(session.started()) << session.startError();
    const pid_t clock = session.waitForProcess("blockclock");
    ASSERT_GT(clock, 0) << session.capturePlain();

    // Every Time line in the order shown, each once, until the last one expected.
    std::vector<std::string> seen;
    session.waitFor(
        [&] {
          const std::string time = timeLineOf(session.captureGrid());
          if (!time.empty() && (seen.empty() || seen.back() != time)) {
            seen.push_back(time);
          }
          return !seen.empty() && seen.back() == c.shown.back();
        },
        8s);
    const auto first = std::find(seen.begin(), seen.end(), c.shown.front());
    EXPECT_EQ(std::vector<std::string>(first, seen.end()), c.shown)
        << "shown: " << testing::PrintToString(seen);

    // The device closes once all has been quiet for about 2 s; only then has the disk driver
    // written everything.
    expectAudioDeviceClosed(session, clock, audio.path());
    const HeardSound heard = splitIntoPieces(readDiskAudio(audio.path()));
    EXPECT_EQ(soundDifferences(chime, heard.pieces), "")
        << "heard: " << describeSound(heard.pieces);
  }
}
