// --saver in a terminal, as tmux's lock-command runs it: the face, silent across the hour, and
// any key, Esc among them, ends the clock at once with status 0 and gives the terminal back,
// with no question asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"
#include "tests/support/pty_job.h"
#include "tests/support/sound_capture.h"

using namespace std::chrono_literals;

namespace {
class TerminalSaver : public ClockOnFakeTimeTest {};

bool silent(const std::string& audio) {
  return !std::filesystem::exists(audio) || std::filesystem::file_size(audio) == 0;
}
}  // namespace

TEST_F(TerminalSaver, SilentAcrossTheHourAndEscEndsItAtOnce) {
  const ScratchFile audio("terminal-saver.raw");
  TmuxSession session(80, 30,
                      paneAroundClock(clockInPane(diskAudioVariables(audio.path()) + " " +
                                                      fakeTimeVariables("@2024-03-05 16:59:58"),
                                                  "--saver")));
  ASSERT_TRUE(session.started()) << session.startError();
  // 17:00:02: the chime began two seconds ago.
  EXPECT_TRUE(session.waitFor(
      [&] { return timeLineSeconds(session.captureGrid()).value_or(0) >= 17 * 3600 + 2; }, 10s))
      << session.lastCapture();
  ASSERT_TRUE(session.sendKeys({"Escape"}));
  expectShellScreenBack(session, "EXIT=0");
  EXPECT_TRUE(silent(audio.path())) << "the clock made a sound";
}

TEST_F(TerminalSaver, AnyKeyEndsItAtOnceWithStatusZero) {
  for (const char* key : {"x", "Enter", "F5", "C-c", "C-l", "Space"}) {
    SCOPED_TRACE(key);
    const ScratchFile audio("terminal-saver-key.raw");
    TmuxSession session(
        80, 30,
        paneAroundClock(clockInPane(
            diskAudioVariables(audio.path()) + " " + fakeTimeVariables(frozenMoment), "--saver")));
    ASSERT_TRUE(session.started()) << session.startError();
    // Any key ends it, and the caption says so.
    expectFace(session,
               withRow(frozenFace(), 19, " Press any key to exit",
                       ".11111.111.111.11.1111" + std::string(58, '.')),
               "face at 10:07:09");
    ASSERT_TRUE(session.sendKeys({key}));
    expectShellScreenBack(session, "EXIT=0");
    EXPECT_TRUE(silent(audio.path())) << "the clock made a sound";
  }
}

TEST_F(TerminalSaver, EveryByteFromTheKeyboardEndsIt) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  // Keys the clock itself has no use for, which its decoder drops; as a screen saver each ends it
  // all the same, at once.
  const std::vector<Case> cases = {
      {"Ctrl+Space (NUL)", std::string(1, '\0')},
      {"Ctrl+Alt+Space (ESC NUL)", std::string("\x1b", 1) + std::string(1, '\0')},
      {"Alt+[ (ESC [)", "\x1b["},
      {"keypad 5 with NumLock off in xterm (ESC [ E)", "\x1b[E"},
      {"Shift+F3 on the Linux console (ESC [ 25 ~)", "\x1b[25~"},
      {"a key of the Linux console's that the PC lacks (ESC [ [ Z)", "\x1b[[Z"},
  };
  // All at once, each on a terminal of its own.
  std::vector<std::unique_ptr<JobOnPty>> clocks;
  for (const Case& c : cases) {
    clocks.push_back(std::make_unique<JobOnPty>(
        80, 30, clockInPane(fakeTimeVariables(std::string("@") + frozenMoment), "--saver")));
    ASSERT_TRUE(clocks.back()->started()) << c.label;
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const std::string face = clocks[i]->readThrough("Please send Email to", 10s);
    ASSERT_NE(face.find("Please send Email to"), std::string::npos) << "no face: " << face;
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(clocks[i]->type(cases[i].bytes)) << cases[i].label;
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const std::optional<JobChange> change = clocks[i]->nextChange(5s);
    if (!change) {
      ADD_FAILURE() << "the clock went on";
      continue;
    }
    EXPECT_EQ(change->kind, JobChange::exited);
    EXPECT_EQ(change->value, 0);
    // The terminal is given back: the main screen again.
    EXPECT_NE(clocks[i]->readBurst(200ms, 2s).find("\x1b[?1049l"), std::string::npos);
  }
}
