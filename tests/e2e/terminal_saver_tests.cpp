// --saver in a terminal, as tmux's lock-command runs it: the face, silent across the hour, and
// any key, Esc among them, ends the clock at once with status 0 and gives the terminal back,
// with no question asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"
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
