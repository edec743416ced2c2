// The real binary in tmux across the nights a zone's clocks change, on a wall time that runs on
// under libfaketime: the Time line shows only times the zone has, and the hour that begins sounds
// its chime once, heard through SDL's disk driver; a world clock's line shows one real time of
// its zone each minute, across that zone's change and across the face's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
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

TEST_F(DaylightSaving, AWorldClockShowsOneRealTimeOfItsZoneEachMinute) {
  struct Case {
    const char* label;
    std::string variables;  // the zone of the face, and the start: 2 s before the change
    const char* world;
    std::map<std::string, std::set<std::string>> lineOfMinute;  // by the Time line's minute
  };
  const std::vector<Case> cases = {
      // Read as the face's time in the zone, 01:59 becomes 02:00 there, which New York skips.
      {"New York springs forward beside a face in UTC",
       fakeTimeVariables("@1772953198") + " FAKETIME_FMT=%s",
       "America/New_York",
       {{"06:59", {" New York   1:59 AM"}}, {"07:00", {" New York   3:00 AM"}}}},
      // The face goes back an hour; Tokyo's line goes on to the next minute.
      {"Tokyo beside a face in New York falling back",
       fakeTimeVariables("@1793512798") + " FAKETIME_FMT=%s TZ=America/New_York",
       "Asia/Tokyo=Tokyo",
       {{"01:59", {" Tokyo   2:59 PM"}}, {"01:00", {" Tokyo   3:00 PM"}}}},
  };
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  std::vector<TmuxSession*> panes;
  for (const Case& c : cases) {
    sessions.push_back(std::make_unique<TmuxSession>(
        80, 30,
        paneAroundClock(clockInPane(c.variables, std::string("--mute --world ") + c.world))));
    ASSERT_TRUE(sessions.back()->started()) << c.label << ": " << sessions.back()->startError();
    panes.push_back(sessions.back().get());
  }
  // Every line seen under each minute, until two seconds into the minute after the change.
  std::vector<std::map<std::string, std::set<std::string>>> seen(cases.size());
  std::vector<std::string> lastTime(cases.size());
  watchPanes(
      panes,
      [&](std::size_t i, const Face& grid) {
        const std::string time = timeLineOf(grid);
        if (time.empty()) {
          return false;
        }
        const std::string line = grid.rowCharacters(21).substr(0, 54);
        seen[i][time.substr(0, 5)].insert(line.substr(0, line.find_last_not_of(' ') + 1));
        lastTime[i] = time;
        return time.substr(3, 5) == "00:02";
      },
      10s);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(lastTime[i].substr(3), "00:02");
    EXPECT_EQ(seen[i], cases[i].lineOfMinute);
  }
}
