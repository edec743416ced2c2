// The real binary in a real terminal: what only a terminal shows (where the grid stands, its
// colours, the screen given back on the way out) and how the process starts and ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixtures.h"
#include "tmux_session.h"

namespace {
using Clock = std::chrono::steady_clock;

const std::string binary = BLOCKCLOCK_BINARY;
constexpr const char* usageLine = "usage: blockclock [--mute] [--window] [--help] [--version]\n";
// Printed by the pane's shell before the clock starts; it must be back when the clock has gone.
constexpr const char* shellLine = "shell line before the clock";

// The clock with a UTF-8 locale, a terminal of 16 colours and a known time zone, plus `extra`
// variables. In a sanitizer build, the leak check at exit is off: it stops the process's threads
// under a tracer, which can hang for good when a terminal's hangup reaches both at once. And a
// preloaded library (the fake time) is meant, not a mistake in the link order.
std::string clockCommand(const std::string& extra = "", const std::string& arguments = "--mute") {
  return "env LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=tmux-256color TZ=UTC "
         "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0 " +
         extra + " " + shellQuote(binary) + " " + arguments;
}

// The pane's whole script: a line, the clock, the clock's exit status, and time to read them.
std::string paneScript(const std::string& clock) {
  return std::string("echo ") + shellQuote(shellLine) + "; " + clock +
         "; echo EXIT=$?; exec sleep 60";
}

// Variables that start the clock's wall time at `moment` (local time) and let it run on from
// there. The steady clock stays real.
std::string fakeTimeFrom(const std::string& moment) {
  return "LD_PRELOAD=" + shellQuote(fakeTimeLibrary()) + " FAKETIME=" + shellQuote("@" + moment) +
         " FAKETIME_DONT_FAKE_MONOTONIC=1";
}

std::string clockTime(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return lines;
}

class ClockInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!programInstalled("tmux")) {
      GTEST_SKIP() << "tmux is not installed (tools/bootstrap installs it)";
    }
  }

  // Waits for the clock to show its Time line at its place.
  static void expectClockShown(TmuxSession& session) {
    EXPECT_TRUE(session.waitFor([&] { return timeLineSeconds(session.captureGrid()).has_value(); }))
        << "no Time line on the grid's row 1; the pane showed:\n"
        << session.lastCapture();
  }
};

class ClockOnFakeTime : public ClockInTmux {
 protected:
  void SetUp() override {
    ClockInTmux::SetUp();
    if (!IsSkipped() && fakeTimeLibrary().empty()) {
      GTEST_SKIP() << "libfaketime is not installed (tools/bootstrap installs it)";
    }
  }
};
}  // namespace

TEST(ClockCommandLine, HelpAndVersionGoToStandardOutput) {
  struct Case {
    std::vector<std::string> arguments;
    std::regex out;
  };
  const std::vector<Case> cases = {
      {{"--help"},
       std::regex(R"(usage: blockclock \[--mute\] \[--window\] \[--help\] \[--version\]\n[^]+)")},
      {{"-h"},
       std::regex(R"(usage: blockclock \[--mute\] \[--window\] \[--help\] \[--version\]\n[^]+)")},
      {{"--mute", "--help"}, std::regex(R"(usage: blockclock \[--mute\][^]+)")},
      {{"--version"}, std::regex(R"(blockclock \d+\.\d+\.\d+\n)")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun run = runProgram(argv);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.out, c.out)) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(ClockCommandLine, UnknownArgumentIsRefusedWithTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "--bogus"},       {{"-m"}, "-m"}, {{"--mute", "now"}, "now"},
      {{"--mute=yes"}, "--mute=yes"}, {{""}, ""},     {{"it's"}, "it's"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProgramRun run = runProgram(argv);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "blockclock: unknown argument '" + c.refused + "'\n" + usageLine);
  }
}

TEST(ClockCommandLine, RefusesToRunWithoutATerminal) {
  // Standard input from /dev/null, standard output into a pipe, and no display to open a
  // window on instead.
  const ProgramRun run = runProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                     "LC_ALL=C.UTF-8", "TERM=xterm-256color", binary, "--mute"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::regex_match(run.err, std::regex("blockclock: [^\n]+\n"))) << run.err;
}

TEST(ClockTerminalGone, ClosedTerminalEndsItWithStatusOne) {
  // A terminal of our own that is not the clock's controlling terminal, so closing it sends no
  // hangup: the clock sees only its input end.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char slaveName[128];
  ASSERT_EQ(ptsname_r(master, slaveName, sizeof slaveName), 0);
  const winsize size{30, 80, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int slave = open(slaveName, O_RDWR | O_NOCTTY);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execlp("env", "env", "LC_ALL=C.UTF-8", "TERM=xterm-256color", binary.c_str(), "--mute",
           static_cast<char*>(nullptr));
    _exit(127);
  }

  // Read what it draws (it would block on a full terminal otherwise) until the Time line shows.
  std::string shown;
  const Clock::time_point deadline = Clock::now() + defaultWait;
  while (shown.find("Time:") == std::string::npos && Clock::now() < deadline) {
    pollfd readable{master, POLLIN, 0};
    if (poll(&readable, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t count = read(master, buffer, sizeof buffer);
      if (count <= 0) {
        break;
      }
      shown.append(buffer, static_cast<std::size_t>(count));
    }
  }
  EXPECT_NE(shown.find("Time:"), std::string::npos) << "the clock drew no Time line";
  close(master);

  int status = 0;
  pid_t ended = 0;
  const Clock::time_point endBy = Clock::now() + std::chrono::seconds(2);
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < endBy) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the clock still ran 2 s after its terminal was closed";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(ClockInTmux, RefusesAnUnsuitableTerminalWithOneLine) {
  struct Case {
    const char* label;
    std::string command;
  };
  const std::vector<Case> cases = {
      {"input not a terminal", clockCommand() + " </dev/null"},
      {"output not a terminal", clockCommand() + " >/dev/null"},
      {"TERM=dumb", "env LC_ALL=C.UTF-8 TERM=dumb " + shellQuote(binary) + " --mute"},
      {"TERM unset", "env -u TERM LC_ALL=C.UTF-8 " + shellQuote(binary) + " --mute"},
      {"TERM empty", "env LC_ALL=C.UTF-8 TERM= " + shellQuote(binary) + " --mute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(100, 34, paneScript(c.command));
    ASSERT_TRUE(session.started()) << session.startError();
    ASSERT_TRUE(session.waitForText("EXIT=")) << session.lastCapture();
    const std::vector<std::string> lines = splitLines(session.capturePlain());
    ASSERT_GE(lines.size(), 3U) << session.lastCapture();
    EXPECT_EQ(lines[0], shellLine);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("blockclock: .+"))) << lines[1];
    EXPECT_EQ(lines[2], "EXIT=1");
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
  }
}

TEST_F(ClockOnFakeTime, TimeLineRunsOnFromTheStartTime) {
  TmuxSession session(100, 34, paneScript(clockCommand(fakeTimeFrom("2026-12-22 08:05:09"))));
  ASSERT_TRUE(session.started()) << session.startError();
  std::optional<int> first;
  ASSERT_TRUE(session.waitFor([&] {
    first = timeLineSeconds(session.captureGrid());
    return first.has_value();
  })) << session.lastCapture();
  // It started at 08:05:09; drawing may have taken it into the next second.
  const int start = 8 * 3600 + 5 * 60 + 9;
  EXPECT_TRUE(*first == start || *first == start + 1) << clockTime(*first);

  // 100x34 puts the grid 2 rows down and 10 columns in, and nothing shows around it.
  const PaneScreen screen = session.captureScreen();
  ASSERT_EQ(screen.rows, 34);
  EXPECT_EQ(screen.line(2).substr(0, 17), "           Time: ");
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      if (row >= 2 && row < 32 && column >= 10 && column < 90) {
        continue;
      }
      EXPECT_EQ(screen.cells[row][column].text, " ") << "row " << row << ", column " << column;
    }
  }

  std::optional<int> next;
  EXPECT_TRUE(session.waitFor(
      [&] {
        next = timeLineSeconds(session.captureGrid());
        return next && *next != *first;
      },
      std::chrono::milliseconds(1500)))
      << "the time did not move on from " << clockTime(*first) << "; the pane showed:\n"
      << session.lastCapture();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(clockTime(*next), clockTime(*first + 1));
}

TEST_F(ClockInTmux, SignalsEndItAndGiveTheTerminalBack) {
  struct Case {
    int signal;
    const char* label;
    const char* exitLine;
  };
  const std::vector<Case> cases = {
      {SIGTERM, "SIGTERM", "EXIT=143"},
      {SIGHUP, "SIGHUP", "EXIT=129"},
      {SIGINT, "SIGINT", "EXIT=130"},
      {SIGQUIT, "SIGQUIT", "EXIT=131"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TmuxSession session(100, 34, paneScript(clockCommand()));
    ASSERT_TRUE(session.started()) << session.startError();
    expectClockShown(session);
    EXPECT_EQ(session.capturePlain().find(shellLine), std::string::npos) << "not on its own screen";
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "0");

    const pid_t clock = session.findProcess("blockclock");
    ASSERT_GT(clock, 0);
    ASSERT_EQ(kill(clock, c.signal), 0);
    ASSERT_TRUE(session.waitForText("EXIT=")) << session.lastCapture();
    // The shell's screen as it was, the cursor where the shell left it, nothing else written.
    const std::vector<std::string> lines = splitLines(session.capturePlain());
    ASSERT_GE(lines.size(), 2U) << session.lastCapture();
    EXPECT_EQ(lines[0], shellLine);
    EXPECT_EQ(lines[1], c.exitLine);
    for (std::size_t i = 2; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], "") << "line " << i;
    }
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(session.paneFormat("#{cursor_flag}"), "1");
  }
}

TEST_F(ClockInTmux, EndsWhenItsTerminalGoes) {
  for (const char* command : {"kill-pane", "kill-server"}) {
    SCOPED_TRACE(command);
    TmuxSession session(100, 34, paneScript(clockCommand()));
    ASSERT_TRUE(session.started()) << session.startError();
    expectClockShown(session);
    const pid_t clock = session.findProcess("blockclock");
    ASSERT_GT(clock, 0);
    ASSERT_TRUE(session.tmux({command}));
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
  const std::vector<Step> steps = {
      {60, 20, false}, {100, 34, true}, {79, 30, false}, {80, 29, false}, {80, 30, true},
  };
  TmuxSession session(steps[0].columns, steps[0].rows, paneScript(clockCommand()));
  ASSERT_TRUE(session.started()) << session.startError();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.columns) + "x" + std::to_string(step.rows));
    if (&step != &steps[0]) {
      ASSERT_TRUE(session.resize(step.columns, step.rows));
    }
    if (step.fits) {
      expectClockShown(session);
      EXPECT_EQ(session.capturePlain().find("80x30"), std::string::npos) << session.lastCapture();
    } else {
      EXPECT_TRUE(session.waitFor([&] {
        const std::string shown = session.capturePlain();
        return shown.find("80x30") != std::string::npos && shown.find("Time:") == std::string::npos;
      })) << session.lastCapture();
    }
  }
  EXPECT_GT(session.findProcess("blockclock"), 0);
}

TEST_F(ClockInTmux, KeysThatWouldSignalDoNotEndIt) {
  TmuxSession session(80, 30, paneScript(clockCommand()));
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

TEST(PaneCapture, ColoursReadBackInTheClocksNumbering) {
  struct Case {
    const char* label;
    std::string captured;
    std::string colours;  // one digit per cell of the first row, as in the face fixtures
  };
  // tmux writes a colour as it was set: 30-37, 90-97, an index of 256, or bold over a dark one.
  const std::vector<Case> cases = {
      {"dark colours", "\x1b[30mk\x1b[31mr\x1b[32mg\x1b[33my\x1b[34mb\x1b[35mm\x1b[36mc\x1b[37mw",
       "04261537"},
      {"bright colours", "\x1b[90mk\x1b[91mr\x1b[92mg\x1b[93my\x1b[94mb\x1b[95mm\x1b[96mc\x1b[97mw",
       "8cae9dbf"},
      {"256-colour indexes", "\x1b[38;5;4mb\x1b[38;5;12mB\x1b[38:5:6mc\x1b[38;5;100mx", "193?"},
      {"bold brightens", "\x1b[1m\x1b[34mb\x1b[22mb\x1b[1;31mr\x1b[0m\x1b[31mr", "91c4"},
      {"resets", "\x1b[32mg\x1b[mx\x1b[32mg\x1b[0mx\x1b[32mg\x1b[39mx", "2?2?2?"},
      {"blanks and backgrounds", "\x1b[40m\x1b[36m \x1b[46mc \x1b[49;33my", ".3.6"},
      {"other attributes", "\x1b[4;35mm\x1b[7mm\x1b[24;27m\x1b[38;2;1;2;3mx\x1b[36mc", "55?3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const GridCapture grid = clockGrid(parsePaneCapture(c.captured + "\n", 80, 30));
    EXPECT_EQ(grid.rowColours(1), c.colours + std::string(80 - c.colours.size(), '.'));
  }
}

TEST(PaneCapture, GridIsCutWhereTheClockCentresIt) {
  // 84x33 puts the grid one row down and two columns in; the rows around it are not the clock's.
  std::string captured = "outside\n  \x1b[92m\u2588\x1b[93m\u2500\u2510\x1b[0m\n";
  for (int row = 2; row < 31; ++row) {
    captured += row == 30 ? "  \x1b[32mend\n" : "\n";
  }
  captured += "outside\n";
  const GridCapture grid = clockGrid(parsePaneCapture(captured, 84, 33));
  const std::string blankRow(80, ' ');
  const std::string blankColours(80, '.');
  std::string characters = "\u2588\u2500\u2510" + blankRow.substr(3) + "\n";
  std::string colours = "aee" + blankColours.substr(3) + "\n";
  for (int row = 2; row < 30; ++row) {
    characters += blankRow + "\n";
    colours += blankColours + "\n";
  }
  characters += "end" + blankRow.substr(3) + "\n";
  colours += "222" + blankColours.substr(3) + "\n";
  EXPECT_EQ(grid.characters, characters);
  EXPECT_EQ(grid.colours, colours);
  EXPECT_EQ(grid.rowCharacters(30), "end" + blankRow.substr(3));

  // A pane smaller than the grid: it starts at the corner, and what the pane lacks is blank.
  const GridCapture small = clockGrid(parsePaneCapture("\x1b[94mab\nc\n", 2, 2));
  EXPECT_EQ(small.rowCharacters(1), "ab" + blankRow.substr(2));
  EXPECT_EQ(small.rowColours(1), "99" + blankColours.substr(2));
  EXPECT_EQ(small.rowColours(2), "9" + blankColours.substr(1));
  EXPECT_EQ(small.rowCharacters(3), blankRow);
}
