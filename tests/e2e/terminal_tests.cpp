// The real binary in a real terminal: what only a terminal shows (where the grid stands, its
// colours, the screen given back on the way out) and how the process ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/clock_in_tmux.h"

namespace {
const std::string binary = BLOCKCLOCK_BINARY;

// Seconds since midnight as the Time line writes them, for messages.
std::string shownAs(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

class ClockInTmux : public ClockInTmuxTest {};
class ClockOnFakeTime : public ClockOnFakeTimeTest {};
}  // namespace

TEST_F(ClockInTmux, RefusesAnUnsuitableTerminalWithOneLine) {
  struct Case {
    const char* label;
    std::string command;
  };
  const std::vector<Case> cases = {
      {"input not a terminal", clockInPane() + " </dev/null"},
      {"output not a terminal", clockInPane() + " >/dev/null"},
      {"TERM=dumb", "env LC_ALL=C.UTF-8 TERM=dumb " + shellQuote(binary) + " --mute"},
      {"TERM unset", "env -u TERM LC_ALL=C.UTF-8 " + shellQuote(binary) + " --mute"},
      {"TERM empty", "env LC_ALL=C.UTF-8 TERM= " + shellQuote(binary) + " --mute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(100, 34, paneAroundClock(c.command));
    ASSERT_TRUE(session.started()) << session.startError();
    ASSERT_TRUE(session.waitForText("EXIT=")) << session.lastCapture();
    const std::vector<std::string> lines = linesOf(session.capturePlain());
    ASSERT_GE(lines.size(), 3U) << session.lastCapture();
    EXPECT_EQ(lines[0], lineBeforeClock);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("blockclock: .+"))) << lines[1];
    EXPECT_EQ(lines[2], "EXIT=1");
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
  }
}

TEST_F(ClockOnFakeTime, TimeLineRunsOnFromTheStartTime) {
  TmuxSession session(100, 34,
                      paneAroundClock(clockInPane(fakeTimeVariables("@2026-12-22 08:05:09"))));
  ASSERT_TRUE(session.started()) << session.startError();
  std::optional<int> first;
  ASSERT_TRUE(session.waitFor([&] {
    first = timeLineSeconds(session.captureGrid());
    return first.has_value();
  })) << session.lastCapture();
  // It started at 08:05:09; drawing may have taken it into the next second.
  const int start = 8 * 3600 + 5 * 60 + 9;
  EXPECT_TRUE(*first == start || *first == start + 1) << shownAs(*first);

  // 100x34 puts the grid 2 rows down and 10 columns in, and nothing shows around it.
  const PaneScreen screen = session.captureScreen();
  ASSERT_EQ(screen.rows, 34);
  EXPECT_EQ(screen.line(2).substr(0, 17), "           Time: ");
  EXPECT_EQ(markedOutsideGrid(screen), "") << screen.text();

  std::optional<int> next;
  EXPECT_TRUE(session.waitFor(
      [&] {
        next = timeLineSeconds(session.captureGrid());
        return next && *next != *first;
      },
      std::chrono::milliseconds(1500)))
      << "the time did not move on from " << shownAs(*first) << "; the pane showed:\n"
      << session.lastCapture();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(shownAs(*next), shownAs(*first + 1));
}

TEST_F(ClockInTmux, SignalsEndItAndGiveTheTerminalBack) {
  if (!programInstalled("perl")) {
    GTEST_SKIP() << "perl is not installed";
  }
  struct Case {
    int signal;
    const char* label;
    // How it ended as its parent sees it: "EXIT=n" for an exit with status n, "SIGNAL=n" for
    // death by signal n, as the fault itself would have killed it.
    const char* ending;
  };
  const std::vector<Case> cases = {
      {SIGTERM, "SIGTERM", "EXIT=143"},   {SIGHUP, "SIGHUP", "EXIT=129"},
      {SIGINT, "SIGINT", "EXIT=130"},     {SIGQUIT, "SIGQUIT", "EXIT=131"},
      {SIGUSR1, "SIGUSR1", "EXIT=138"},   {SIGUSR2, "SIGUSR2", "EXIT=140"},
      {SIGALRM, "SIGALRM", "EXIT=142"},   {SIGVTALRM, "SIGVTALRM", "EXIT=154"},
      {SIGPROF, "SIGPROF", "EXIT=155"},   {SIGXCPU, "SIGXCPU", "EXIT=152"},
      {SIGXFSZ, "SIGXFSZ", "EXIT=153"},   {SIGIO, "SIGIO", "EXIT=157"},
      {SIGPWR, "SIGPWR", "EXIT=158"},     {SIGSTKFLT, "SIGSTKFLT", "EXIT=144"},
      {SIGRTMIN, "SIGRTMIN", "EXIT=162"}, {SIGRTMAX, "SIGRTMAX", "EXIT=192"},
      {SIGSEGV, "SIGSEGV", "SIGNAL=11"},  {SIGBUS, "SIGBUS", "SIGNAL=7"},
      {SIGFPE, "SIGFPE", "SIGNAL=8"},     {SIGILL, "SIGILL", "SIGNAL=4"},
      {SIGABRT, "SIGABRT", "SIGNAL=6"},   {SIGTRAP, "SIGTRAP", "SIGNAL=5"},
      {SIGSYS, "SIGSYS", "SIGNAL=31"},
  };
  // A shell that repairs nothing: it keeps the terminal's settings (stty -g) from before the
  // clock and says whether they are the same after it; perl tells an exit from a death by signal.
  // The faults leave no core files behind.
  const std::string clock =
      "ulimit -c 0; settings=$(stty -g); perl -e 'system @ARGV; print $? & 127 ? \"SIGNAL=\" . ($? "
      "& 127) : "
      "\"EXIT=\" . ($? >> 8), \"\\n\"' " +
      clockInPane() +
      "; if [ \"$(stty -g)\" = \"$settings\" ]; then echo SETTINGS=SAME; else echo "
      "SETTINGS=CHANGED; fi";
  // A few at once, each in its own terminal.
  constexpr std::size_t atOnce = 8;
  for (std::size_t first = 0; first < cases.size(); first += atOnce) {
    const std::size_t end = std::min(cases.size(), first + atOnce);
    std::vector<std::unique_ptr<TmuxSession>> sessions;
    for (std::size_t i = first; i < end; ++i) {
      sessions.push_back(std::make_unique<TmuxSession>(
          100, 34, "echo " + shellQuote(lineBeforeClock) + "; " + clock + "; exec sleep 60"));
    }
    for (std::size_t i = first; i < end; ++i) {
      SCOPED_TRACE(cases[i].label);
      TmuxSession& session = *sessions[i - first];
      ASSERT_TRUE(session.started()) << session.startError();
      expectClockShown(session);
      EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
      EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "0");
      const pid_t running = session.findProcess("blockclock");
      ASSERT_GT(running, 0);
      ASSERT_EQ(kill(running, cases[i].signal), 0);
    }
    for (std::size_t i = first; i < end; ++i) {
      SCOPED_TRACE(cases[i].label);
      TmuxSession& session = *sessions[i - first];
      ASSERT_TRUE(session.waitForText("SETTINGS=")) << session.lastCapture();
      // The shell's screen as it was, the cursor shown, and what the shell wrote after the clock
      // in the terminal's own colours.
      const std::vector<std::string> lines = linesOf(session.capturePlain());
      ASSERT_GE(lines.size(), 3U) << session.lastCapture();
      EXPECT_EQ(lines[0], lineBeforeClock);
      EXPECT_EQ(lines[1], cases[i].ending);
      EXPECT_EQ(lines[2], "SETTINGS=SAME");
      EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
      EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
      const PaneScreen screen = session.captureScreen();
      for (int row = 1; row <= 2; ++row) {
        for (const ScreenCell& cell : screen.cells[static_cast<std::size_t>(row)]) {
          EXPECT_EQ(cell.colour, -1) << "row " << row << " shows \"" << cell.text << "\" in colour";
        }
      }
    }
  }
}

TEST_F(ClockInTmux, EndsWhenItsTerminalGoes) {
  struct Case {
    const char* label;
    std::string pane;
    const char* command;
  };
  // nohup itself cannot start it here: it sends the output of a command run from a terminal to
  // nohup.out. A shell that ignores hangups hands the clock the same ignored hangup.
  const std::string takingHangups = paneAroundClock(clockInPane());
  const std::string ignoringHangups = "trap '' HUP; " + clockInPane() + "; echo EXIT=$?";
  const std::vector<Case> cases = {
      {"kill-pane", takingHangups, "kill-pane"},
      {"kill-server", takingHangups, "kill-server"},
      {"kill-pane, hangups ignored", ignoringHangups, "kill-pane"},
      {"kill-server, hangups ignored", ignoringHangups, "kill-server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(100, 34, c.pane);
    ASSERT_TRUE(session.started()) << session.startError();
    expectClockShown(session);
    const pid_t clock = session.waitForProcess("blockclock");
    ASSERT_GT(clock, 0) << session.lastCapture();
    ASSERT_TRUE(session.tmux({c.command}));
    EXPECT_TRUE(session.waitFor([&] { return !processRunning(clock); }, std::chrono::seconds(1)))
        << "the clock still runs";
    if (processRunning(clock)) {
      kill(clock, SIGKILL);
    }
  }
}

TEST_F(ClockInTmux, TooSmallTerminalShowsWhyUntilItGrows) {
  struct Step {
    int columns;
    int rows;
    bool fits;
  };
  // 80 columns and 22 rows are the least that shows the face.
  const std::vector<Step> steps = {
      {60, 20, false}, {100, 34, true}, {79, 30, false},
      {80, 21, false}, {80, 22, true},  {80, 30, true},
  };
  TmuxSession session(steps[0].columns, steps[0].rows, paneAroundClock(clockInPane()));
  ASSERT_TRUE(session.started()) << session.startError();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.columns) + "x" + std::to_string(step.rows));
    if (&step != &steps[0]) {
      ASSERT_TRUE(session.resize(step.columns, step.rows));
    }
    if (step.fits) {
      expectClockShown(session);
      EXPECT_EQ(session.capturePlain().find("80x22"), std::string::npos) << session.lastCapture();
    } else {
      EXPECT_TRUE(session.waitFor([&] {
        const std::string shown = session.capturePlain();
        return shown.find("80x22") != std::string::npos && shown.find("Time:") == std::string::npos;
      })) << session.lastCapture();
    }
  }
  EXPECT_GT(session.findProcess("blockclock"), 0);
}

TEST_F(ClockInTmux, KeysThatWouldSignalDoNotEndIt) {
  TmuxSession session(80, 30, paneAroundClock(clockInPane()));
  ASSERT_TRUE(session.started()) << session.startError();
  expectClockShown(session);
  const pid_t clock = session.findProcess("blockclock");
  ASSERT_GT(clock, 0);
  struct Case {
    const char* label;
    std::function<bool()> send;
  };
  const std::vector<Case> cases = {
      {"Ctrl+C", [&] { return session.sendKeys({"C-c"}); }},
      {"Ctrl+\\", [&] { return session.sendBytes({0x1c}); }},
      {"Ctrl+Z", [&] { return session.sendBytes({0x1a}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<int> before = timeLineSeconds(session.captureGrid());
    ASSERT_TRUE(before.has_value()) << session.lastCapture();
    ASSERT_TRUE(c.send());
    // Still running and still drawing: the time moves on.
    EXPECT_TRUE(session.waitFor(
        [&] {
          const std::optional<int> now = timeLineSeconds(session.captureGrid());
          return now && *now != *before;
        },
        std::chrono::seconds(2)))
        << session.lastCapture();
    EXPECT_TRUE(processRunning(clock));
    EXPECT_EQ(session.capturePlain().find("EXIT="), std::string::npos);
  }
}

TEST_F(ClockOnFakeTime, CtrlLPaintsOverWhatAnotherProgramWrote) {
  // A frozen time: nothing on the face changes by itself, so only the repaint can mend it.
  TmuxSession session(100, 34, paneAroundClock(clockInPane(fakeTimeVariables(frozenMoment))));
  ASSERT_TRUE(session.started()) << session.startError();
  expectFace(session, frozenFace(), "face of 10:07:09");
  // Another program writes to the same terminal: text above the grid and over the digits, a
  // line wiped in a red background, and its colours and reverse video left on.
  const std::string tty = session.paneFormat("#{pane_tty}");
  ASSERT_FALSE(tty.empty());
  {
    std::ofstream terminal(tty);
    terminal << "\033[1;1Hjunk above the grid\033[41;7m\033[13;20Hjunk over the digits\033[K"
             << "\033[33;90Hjunk below" << std::flush;
    ASSERT_TRUE(terminal.good()) << tty;
  }
  EXPECT_TRUE(session.waitForText("junk over the digits")) << session.lastCapture();
  ASSERT_TRUE(session.sendKeys({"C-l"}));
  expectFace(session, frozenFace(), "face of 10:07:09 after Ctrl+L");
  expectNothingAroundGrid(session);
  EXPECT_EQ(session.capturePlain().find("junk"), std::string::npos) << session.lastCapture();
}
