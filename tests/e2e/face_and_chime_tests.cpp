// The real binary in tmux on a fake wall time: the face cell for cell and colour for colour as a
// terminal shows it, and the hourly chime as the speaker plays it through SDL's disk driver.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

namespace {

class FaceOnFakeTime : public ClockOnFakeTimeTest {};

}  // namespace

TEST_F(FaceOnFakeTime, FrozenTimesShowTheGoldenFaces) {
  struct Case {
    const char* moment;  // the wall time, standing still
    const char* fixture;
    int columns;
    int rows;
  };
  // A 16-column hour glyph; an afternoon P and a bar of 37; the last second of the day. None
  // is a second "00", whose passes chime and redraw the frame over and over.
  const std::vector<Case> cases = {
      {"2026-12-22 10:07:09", "100709", 80, 30}, {"2026-12-22 17:45:37", "174537", 80, 30},
      {"2026-12-22 23:59:59", "235959", 80, 30}, {"2026-12-22 17:45:37", "174537", 120, 40},
      {"2026-12-22 10:07:09", "100709", 83, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moment) + " in " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    TmuxSession session(c.columns, c.rows,
                        paneAroundClock(clockInPane(fakeTimeVariables(c.moment))));
    ASSERT_TRUE(session.started()) << session.startError();
    expectFace(session, goldenFace(c.fixture),
               std::string("face of tests/data/faces/") + c.fixture + ".txt");

    // The grid stands in the middle of the pane, and nothing is drawn around it.
    const PaneScreen screen = session.captureScreen();
    ASSERT_EQ(screen.rows, c.rows);
    ASSERT_EQ(screen.columns, c.columns);
    EXPECT_EQ(markedOutsideGrid(screen), "") << screen.text();
  }
}

TEST_F(FaceOnFakeTime, TopOfTheHourSoundsTheChimeOnce) {
  const ScratchFile audio("chime.raw");
  // The wall time starts at 12:59:59 and runs on; 13:00:00 shows half a second later, the time
  // of day being rounded to the nearest second.
  TmuxSession session(
      80, 30,
      paneAroundClock(clockInPane(
          diskAudioVariables(audio.path()) + " " + fakeTimeVariables("@2026-12-22 12:59:59"), "")));
  ASSERT_TRUE(session.started()) << session.startError();
  const pid_t clock = session.waitForProcess("blockclock");
  ASSERT_GT(clock, 0) << session.capturePlain();

  // The device opens for the chime and closes once all has been quiet for about 2 s; only then
  // has the disk driver written everything.
  expectAudioDeviceClosed(session, clock, audio.path());
  EXPECT_TRUE(processRunning(clock)) << "the clock ended";

  // G, G, E flat: each note sounds for 7/8 of its 0.2, 0.2 and 0.5 s. Once only: the passes
  // that follow the tune within 13:00:00 wait for the next second.
  const HeardSound heard = splitIntoPieces(readDiskAudio(audio.path()));
  const std::vector<ExpectedPiece> chime = {
      {784, 175}, {0, 25}, {784, 175}, {0, 25}, {622, 437.5},
  };
  EXPECT_EQ(soundDifferences(chime, heard.pieces), "") << "heard: " << describeSound(heard.pieces);
  // The last note's own rest of 62.5 ms, then quiet until the device closed.
  EXPECT_GE(heard.trailingSilenceMs, 62.5);
}
