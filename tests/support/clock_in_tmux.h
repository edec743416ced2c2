#pragma once

// What the end-to-end tests of the clock in tmux share: the fixtures that skip where tmux or
// libfaketime is missing, the frozen moment they show and the faces expected of it, and the
// checks they make of a pane.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/face.h"
#include "tests/support/processes.h"
#include "tests/support/tmux_session.h"

// A moment a frozen wall clock shows; its face is tests/data/faces/100709.txt.
inline constexpr const char* frozenMoment = "2026-12-22 10:07:09";

inline std::string frozenFace() { return goldenFace("100709"); }

// "Are you sure? " in white, the answers' initials in light red, the rest of them in light cyan.
inline std::string questionFace() {
  return withRow(frozenFace(), 19, " Are you sure? Yes  No",
                 ".fff.fff.fffff.cbb..cb" + std::string(58, '.'));
}

// Reads each pane in turn, over and over, handing its grid to `look` with the pane's index, until
// `look` has said of every pane that it has seen enough, or `timeout` has passed.
inline void watchPanes(const std::vector<TmuxSession*>& panes,
                       const std::function<bool(std::size_t, const Face&)>& look,
                       std::chrono::milliseconds timeout) {
  std::vector<bool> done(panes.size(), false);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::find(done.begin(), done.end(), false) != done.end() &&
         std::chrono::steady_clock::now() < deadline) {
    for (std::size_t i = 0; i < panes.size(); ++i) {
      if (!done[i]) {
        done[i] = look(i, panes[i]->captureGrid());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Tests of the clock in tmux; they skip where tmux is missing.
class ClockInTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = whyNoPane(needsFakeTime()); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  virtual bool needsFakeTime() const { return false; }

  // Waits for the grid to read `face`; a failure names the face and shows how it differed.
  static void expectFace(TmuxSession& session, const std::string& face, const std::string& name,
                         std::chrono::milliseconds timeout = defaultWait) {
    std::string differences;
    EXPECT_TRUE(session.waitForFace(face, differences, timeout))
        << "not the " << name << ":\n"
        << differences << "the pane showed:\n"
        << session.lastCapture();
  }

  // Waits for the whole pane to read tests/data/screens/<fixture>.txt.
  static void expectScreen(TmuxSession& session, const std::string& fixture) {
    const std::string expected = readTestData("screens/" + fixture + ".txt");
    std::string differences;
    EXPECT_TRUE(session.waitFor([&] {
      differences = faceDifferences(expected, session.captureScreen().faceText());
      return differences.empty();
    })) << "the pane differs from tests/data/screens/"
        << fixture << ".txt:\n"
        << differences << "the pane showed:\n"
        << session.lastCapture();
  }

  // Waits for the clock to show its Time line at its place.
  static void expectClockShown(TmuxSession& session) {
    EXPECT_TRUE(session.waitFor([&] { return timeLineSeconds(session.captureGrid()).has_value(); }))
        << "no Time line on the grid's row 1; the pane showed:\n"
        << session.lastCapture();
  }

  // Waits for the clock's audio device, the disk driver's file at `path`, to have opened and
  // closed again.
  static void expectAudioDeviceClosed(TmuxSession& session, pid_t clock, const std::string& path) {
    EXPECT_TRUE(session.waitFor(
        [&] { return std::filesystem::exists(path) && !processHasFileOpen(clock, path); },
        std::chrono::seconds(8)))
        << (std::filesystem::exists(path) ? "the audio device did not close"
                                          : "the audio device never opened");
  }

  static void expectNothingAroundGrid(TmuxSession& session) {
    EXPECT_EQ(markedOutsideGrid(session.captureScreen()), "") << "the pane showed:\n"
                                                              << session.lastCapture();
  }

  // Once the clock has ended with `exitLine` ("EXIT=0"): the shell's screen as it was, the cursor
  // shown where the shell left it, the clock's own screen gone and nothing else written.
  static void expectShellScreenBack(TmuxSession& session, const std::string& exitLine) {
    ASSERT_TRUE(session.waitForText("EXIT=")) << session.lastCapture();
    const std::vector<std::string> lines = linesOf(session.capturePlain());
    ASSERT_GE(lines.size(), 2U) << session.lastCapture();
    EXPECT_EQ(lines[0], lineBeforeClock);
    EXPECT_EQ(lines[1], exitLine);
    for (std::size_t i = 2; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], "") << "line " << i;
    }
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
  }
};

// Tests of the clock in tmux at a faked time; they skip where tmux or libfaketime is missing.
class ClockOnFakeTimeTest : public ClockInTmuxTest {
 protected:
  bool needsFakeTime() const override { return true; }
};
