// The exit question of the real binary in tmux, on a wall time that stands still at 10:07:09 so
// that the face around the question is always the same golden face: its colours, its answers,
// the credit's three seconds, and the farewell that gives the terminal back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

// The name in yellow, the address in light magenta, two blanks between them.
std::string creditFace() {
  return withRow(frozenFace(), 19, " Blockclock Team  clock@example.org",
                 ".eeeeeeeeee.eeee..ddddddddddddddddd" + std::string(45, '.'));
}

std::string blankFace() {
  std::string face(30, '\n');
  face += "--- colours ---\n";
  for (int row = 0; row < 30; ++row) {
    face += std::string(80, '.') + '\n';
  }
  return face;
}

class DialogOnFakeTime : public ClockOnFakeTimeTest {
 protected:
  // The grid reads `face` now, a while after a key that should have changed nothing.
  static void expectFaceStays(TmuxSession& session, const std::string& face, const char* name) {
    std::this_thread::sleep_for(200ms);
    const std::string differences = faceDifferences(face, session.captureGrid().text());
    EXPECT_EQ(differences, "") << "not the " << name << " any more; the pane showed:\n"
                               << session.lastCapture();
  }
};

}  // namespace

TEST_F(DialogOnFakeTime, NoTakesTheQuestionAwayAndTheWholeFaceComesBack) {
  TmuxSession session(80, 30, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face at 10:07:09");

  ASSERT_TRUE(session.sendKeys({"Escape"}));
  // The question covers "Press Esc to exit"; the clock above it stays as it was.
  expectFace(session, questionFace(), "question");

  ASSERT_TRUE(session.sendKeys({"n"}));
  expectFace(session, frozenFace(), "face after n");
  expectFaceStays(session, frozenFace(), "face after n");
}

TEST_F(DialogOnFakeTime, CreditKeyShowsTheCreditForThreeSeconds) {
  TmuxSession session(80, 30, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face at 10:07:09");
  // é as a UTF-8 terminal sends it.
  const std::vector<unsigned char> creditBytes = {0xc3, 0xa9};

  // While the clock runs, only Esc opens anything.
  ASSERT_TRUE(session.sendBytes(creditBytes));
  expectFaceStays(session, frozenFace(), "face at 10:07:09");

  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectFace(session, questionFace(), "question");
  const Clock::time_point sent = Clock::now();
  ASSERT_TRUE(session.sendBytes(creditBytes));
  expectFace(session, creditFace(), "credit", 1s);

  std::this_thread::sleep_until(sent + 2500ms);
  const std::string differences = faceDifferences(creditFace(), session.captureGrid().text());
  EXPECT_EQ(differences, "") << "the credit went before 2.5 s; the pane showed:\n"
                             << session.lastCapture();

  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sent + 4s - Clock::now());
  expectFace(session, frozenFace(), "face 4 s after the credit key", left);
}

TEST_F(DialogOnFakeTime, KeysThatAreNotAnswersLeaveTheQuestion) {
  TmuxSession session(80, 30, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face at 10:07:09");
  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectFace(session, questionFace(), "question");

  struct Case {
    const char* label;
    std::vector<std::string> keys;  // by tmux's names
  };
  const std::vector<Case> cases = {
      {"Enter", {"Enter"}}, {"digit 1", {"1"}},        {"digit 0", {"0"}},  {"Up", {"Up"}},
      {"F1", {"F1"}},       {"Esc again", {"Escape"}}, {"letter q", {"q"}}, {"Alt+Y", {"M-Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(session.sendKeys(c.keys));
    expectFaceStays(session, questionFace(), "question");
  }

  // The question still takes its answer, and no key was left over to open it again.
  ASSERT_TRUE(session.sendKeys({"n"}));
  expectFace(session, frozenFace(), "face after n");
  expectFaceStays(session, frozenFace(), "face after n");
}

TEST_F(DialogOnFakeTime, YesSaysFarewellAndGivesTheTerminalBack) {
  const ScratchFile audio("farewell.raw");
  TmuxSession session(
      80, 30,
      paneAroundClock(clockInPane(
          diskAudioVariables(audio.path()) + " " + fakeTimeVariables(frozenMoment), "")));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face at 10:07:09");
  const pid_t clock = session.findProcess("blockclock");
  ASSERT_GT(clock, 0);

  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectFace(session, questionFace(), "question");
  const Clock::time_point sent = Clock::now();
  ASSERT_TRUE(session.sendKeys({"Y"}));
  // The screen goes blank before the farewell tones.
  expectFace(session, blankFace(), "blank screen", 1s);

  // 10 and 10 ticks of tone, then a pause of 2 s while the last tone plays on: about 3.1 s.
  EXPECT_TRUE(session.waitFor([&] { return !processRunning(clock); }, 6s)) << "still running";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  EXPECT_GE(took.count(), 3000);
  EXPECT_LE(took.count(), 4500);

  // The shell's screen as it was, the cursor shown, the clock's own screen gone.
  expectShellScreenBack(session, "EXIT=0");

  // Rising tones of a tick each for Esc; after Y falling ones of 10, 10 and 15 ticks of 1/18.2 s.
  const HeardSound heard = splitIntoPieces(readDiskAudio(audio.path()));
  const std::vector<ExpectedPiece> tones = {
      {1000, 54.9}, {2000, 54.9}, {3000, 54.9}, {2000, 549.5}, {1500, 549.5}, {1000, 824.2},
  };
  EXPECT_EQ(soundDifferences(tones, tonesOf(heard)), "")
      << "heard: " << describeSound(heard.pieces);
}
