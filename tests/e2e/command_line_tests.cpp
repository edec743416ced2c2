// The real binary started from a command line: its arguments, and what it does without a
// terminal or when its terminal is closed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/programs.h"

namespace {
using Clock = std::chrono::steady_clock;

const std::string binary = BLOCKCLOCK_BINARY;
constexpr const char* usageLine = "usage: blockclock [--mute] [--window] [--help] [--version]\n";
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
