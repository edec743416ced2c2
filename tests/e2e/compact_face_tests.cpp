// The real binary in tmux in terminals shorter than the face: from 29 rows down to 22 it leaves
// out the rows that nothing ever writes; below that it says what it needs.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_in_tmux.h"

using namespace std::chrono_literals;

namespace {

class CompactFace : public ClockOnFakeTimeTest {};

TEST_F(CompactFace, ShortTerminalsShowTheFaceWithoutItsEmptyRows) {
  struct Case {
    int rows;
    const char* fixture;
  };
  // 24 rows leave out rows 30, 29, 2, 3, 4 and 27; 22 rows also 17 and 9.
  const std::vector<Case> cases = {{24, "100709-80x24"}, {22, "100709-80x22"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("80x" + std::to_string(c.rows));
    TmuxSession session(80, c.rows, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
    ASSERT_TRUE(session.started()) << session.startError();
    expectScreen(session, c.fixture);
  }
}

TEST_F(CompactFace, TheQuestionStandsOnTheCaptionsLine) {
  TmuxSession session(80, 24, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectScreen(session, "100709-80x24");
  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectScreen(session, "100709-question-80x24");
  ASSERT_TRUE(session.sendKeys({"n"}));
  expectScreen(session, "100709-80x24");
}

TEST_F(CompactFace, ResizingSwitchesToTheFullFaceAndBackAtOnce) {
  TmuxSession session(80, 24, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectScreen(session, "100709-80x24");

  // 100x40 shows the whole face in the middle, and nothing of the short one around it.
  ASSERT_TRUE(session.resize(100, 40));
  expectFace(session, frozenFace(), "full face in 100x40");
  expectNothingAroundGrid(session);

  ASSERT_TRUE(session.resize(80, 24));
  expectScreen(session, "100709-80x24");
}

TEST_F(CompactFace, BelowTwentyTwoRowsItSaysWhatItNeedsAndHowToLeave) {
  TmuxSession session(80, 21, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  EXPECT_TRUE(session.waitFor([&] {
    const std::string shown = session.capturePlain();
    return shown.find("blockclock needs 80x22; this terminal is 80x21") != std::string::npos &&
           shown.find("Press Esc, then Y, to leave") != std::string::npos &&
           shown.find("Time:") == std::string::npos;
  })) << session.lastCapture();

  // The clock runs on unseen, and the keys the message names end it. Apart, so that the clock
  // does not take Esc and y for one key.
  ASSERT_TRUE(session.sendKeys({"Escape"}));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(session.sendKeys({"y"}));
  EXPECT_TRUE(session.waitForText("EXIT=0", 8s)) << session.lastCapture();
}

}  // namespace
