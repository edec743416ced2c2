// The real binary in tmux with a world clock of four zones, at a frozen moment in Tokyo, where
// New York and Los Angeles are still on the day before: the lines in both dials at 80x30, and
// in the compact faces as many as fit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"

namespace {

class WorldClockOnFakeTime : public ClockOnFakeTimeTest {};

// The last label is longer than the room for it.
constexpr const char* fourZones =
    "--mute --world America/New_York --world Asia/Tokyo=Office --world Europe/London "
    "--world 'America/Los_Angeles=Pacific coast office, Los Angeles'";

TEST_F(WorldClockOnFakeTime, FourZonesInBothDialsAndAsManyAsFitInTheCompactFaces) {
  struct Case {
    int rows;
    const char* dial;
    const char* face;    // in tests/data/faces, at 80x30
    const char* screen;  // in tests/data/screens, in a shorter terminal
  };
  // 25 rows keep row 27 and so the fourth line; 24 rows leave it out with the row.
  const std::vector<Case> cases = {
      {30, "", "100709-world", nullptr},
      {30, " --24-hour", "100709-24-hour-world", nullptr},
      {25, "", nullptr, "100709-world-80x25"},
      {24, "", nullptr, "100709-world-80x24"},
  };
  // All side by side, then each read in turn.
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const Case& c : cases) {
    sessions.push_back(std::make_unique<TmuxSession>(
        80, c.rows,
        paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment) + " TZ=Asia/Tokyo",
                                    std::string(fourZones) + c.dial))));
    ASSERT_TRUE(sessions.back()->started()) << sessions.back()->startError();
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("80x" + std::to_string(c.rows) + c.dial);
    if (c.face != nullptr) {
      expectFace(*sessions[i], goldenFace(c.face),
                 std::string("face of tests/data/faces/") + c.face + ".txt");
    } else {
      expectScreen(*sessions[i], c.screen);
    }
  }
}

}  // namespace
