// What the libraries below the clock write to standard error while it holds the terminal, seen
// through the real binary in tmux: ALSA without its configuration complains as soon as SDL's
// audio starts. The complaint stays off the face, comes out once the terminal is back when a
// signal ends the clock (a fault too), and is dropped when the user leaves by Y.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"

using namespace std::chrono_literals;

namespace {
class StandardErrorInTmux : public ClockOnFakeTimeTest {};

TEST_F(StandardErrorInTmux, KeptOffTheFaceShownAfterASignalDroppedAfterY) {
  struct Case {
    const char* label;
    std::function<void(TmuxSession&, pid_t)> end;
    // What the pane shows after the shell's own line once the clock has gone.
    std::string afterShellLine;
  };
  // SDL, and ALSA below it, start with the first tone: the question's two rising tones. ALSA
  // then also says that it found no device to open.
  const auto signalAfterTheTones = [this](int signal) {
    return [this, signal](TmuxSession& session, pid_t clock) {
      ASSERT_TRUE(session.sendKeys({"Escape"}));
      expectFace(session, questionFace(), "question");
      ASSERT_EQ(kill(clock, signal), 0);
    };
  };
  const std::string alsaSaid =
      "(ALSA lib [^\n]*Cannot access file /nonexistent\n)+(ALSA lib [^\n]*\n)*";
  const std::vector<Case> cases = {
      {"SIGTERM", signalAfterTheTones(SIGTERM), alsaSaid + "EXIT=143"},
      // A fault's handler gives it back as well, before the fault ends the process (and the
      // shell says so).
      {"SIGABRT", signalAfterTheTones(SIGABRT), alsaSaid + "(Aborted[^\n]*\n)?EXIT=134"},
      {"Esc, then Y",
       [this](TmuxSession& session, pid_t) {
         ASSERT_TRUE(session.sendKeys({"Escape"}));
         expectFace(session, questionFace(), "question");
         ASSERT_TRUE(session.sendKeys({"Y"}));
       },
       "EXIT=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(
        100, 34,
        "ulimit -c 0; " +
            paneAroundClock(clockInPane("SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/nonexistent " +
                                            fakeTimeVariables(frozenMoment),
                                        "")));
    ASSERT_TRUE(session.started()) << session.startError();
    expectFace(session, frozenFace(), "face of 10:07:09");
    EXPECT_EQ(session.capturePlain().find("ALSA"), std::string::npos) << session.lastCapture();
    const pid_t clock = session.findProcess("blockclock");
    ASSERT_GT(clock, 0);

    c.end(session, clock);
    // The farewell after Y takes about three seconds.
    ASSERT_TRUE(session.waitForText("EXIT=", 8s)) << session.lastCapture();
    std::string shown = session.capturePlain();
    shown.erase(shown.find_last_not_of('\n') + 1);
    EXPECT_TRUE(
        std::regex_match(shown, std::regex(std::string(lineBeforeClock) + "\n" + c.afterShellLine)))
        << shown;
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
  }
}
}  // namespace
