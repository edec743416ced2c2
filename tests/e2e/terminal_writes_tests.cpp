// The real binary on a pseudo-terminal that the test holds: how it writes to the terminal.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/processes.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

// The parameters of every colour and attribute sequence (ESC [ ... m) in `bytes`, an empty one
// as 0, which resets all attributes.
std::vector<int> attributeParameters(const std::string& bytes) {
  std::vector<int> parameters;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;:", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') {
      continue;
    }
    std::string parameter;
    for (const char character : bytes.substr(at + 2, end - at - 2) + ";") {
      if (character == ';' || character == ':') {
        parameters.push_back(parameter.empty() ? 0 : std::stoi(parameter));
        parameter.clear();
      } else {
        parameter += character;
      }
    }
  }
  return parameters;
}

// A shell command run on a new pseudo-terminal of the given size; the test reads the other end.
class CommandOnPty {
 public:
  CommandOnPty(int columns, int rows, const std::string& command) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    const std::string script = "exec " + command;
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~CommandOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const Clock::time_point deadline = Clock::now() + 2s;
      while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(5ms);
      }
    }
    if (terminal_ >= 0) {
      close(terminal_);
    }
  }
  CommandOnPty(const CommandOnPty&) = delete;
  CommandOnPty& operator=(const CommandOnPty&) = delete;

  bool started() const { return pid_ > 0 && terminal_ >= 0; }
  pid_t pid() const { return pid_; }

  // Reads all that arrives until the terminal has been quiet for `quiet`: the bytes of one
  // update and nothing of the next, so long as updates come further apart than that. Waits at
  // most `timeout` for the first byte.
  std::string readBurst(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    std::string bytes;
    std::chrono::milliseconds wait = timeout;
    for (;;) {
      pollfd watched{terminal_, POLLIN, 0};
      if (poll(&watched, 1, static_cast<int>(wait.count())) <= 0) {
        return bytes;
      }
      char buffer[4096];
      const ssize_t count = read(terminal_, buffer, sizeof buffer);
      if (count <= 0) {
        return bytes;
      }
      bytes.append(buffer, static_cast<std::size_t>(count));
      wait = quiet;
    }
  }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
};

TEST(TerminalWrites, EachSecondsUpdateIsOneWriteWithoutResetOrBackground) {
  if (fakeTimeLibrary().empty()) {
    GTEST_SKIP() << "libfaketime is not installed (tools/bootstrap installs it)";
  }
  // From 10:07:09 on, a few seconds go by without a new minute.
  CommandOnPty clock(100, 34, clockInPane(fakeTimeVariables("@2026-12-22 10:07:09")));
  ASSERT_TRUE(clock.started());
  const std::string face = clock.readBurst(300ms, 5s);
  ASSERT_NE(face.find("Time: "), std::string::npos) << "no face: " << face;

  const long long before = writeCallsBy(clock.pid());
  ASSERT_GE(before, 0) << "/proc does not count the clock's writes";
  constexpr int updates = 3;
  for (int update = 1; update <= updates; ++update) {
    const std::string bytes = clock.readBurst(300ms, 2s);
    EXPECT_FALSE(bytes.empty()) << "no update " << update << " within 2 s";
    // The first update after the whole face sets the pen afresh, black background and all; the
    // background stays, and the updates after it set foregrounds only.
    if (update == 1) {
      continue;
    }
    for (const int parameter : attributeParameters(bytes)) {
      EXPECT_FALSE(parameter == 0 || (parameter >= 40 && parameter <= 49))
          << "update " << update << " sets attribute " << parameter;
    }
  }
  EXPECT_EQ(writeCallsBy(clock.pid()) - before, updates);
}

}  // namespace
