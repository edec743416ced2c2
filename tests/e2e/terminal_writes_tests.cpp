// The real binary on a pseudo-terminal that the test holds: how it writes to the terminal.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/processes.h"
#include "tests/support/pty_job.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

// The colours a terminal's pen holds as the bytes written to it set them, and what in them
// was sent for nothing.
class PenFollower {
 public:
  // Takes in the bytes of one write; the faults of the colour sequences in them, one a line: a
  // reset, a colour set to the one the pen holds, or one set again before any character used it.
  std::string follow(const std::string& bytes) {
    std::string faults;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != '\x1b') {
        if (static_cast<unsigned char>(bytes[at]) >= 0x20) {
          foregroundUsed_ = true;
          backgroundUsed_ = true;
        }
        continue;
      }
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
        ++at;  // ESC and one more: a character set, a keypad mode
        continue;
      }
      const std::size_t end = bytes.find_first_not_of("0123456789;:?", at + 2);
      if (end == std::string::npos) {
        break;
      }
      if (bytes[end] == 'm') {
        faults += takeColours(bytes.substr(at + 2, end - at - 2));
      }
      at = end;
    }
    return faults;
  }

 private:
  std::string takeColours(const std::string& parameters) {
    std::vector<int> values;
    std::string value;
    for (const char character : parameters + ";") {
      if (character == ';' || character == ':') {
        values.push_back(value.empty() ? 0 : std::stoi(value));
        value.clear();
      } else {
        value += character;
      }
    }
    std::string faults;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int code = values[i];
      int* colour = nullptr;
      bool* used = nullptr;
      int set = -1;
      if ((code == 38 || code == 48) && i + 2 < values.size() && values[i + 1] == 5) {
        set = values[i + 2];
        i += 2;
      } else if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47)) {
        set = code % 10;
      } else if ((code >= 90 && code <= 97) || (code >= 100 && code <= 107)) {
        set = code % 10 + 8;
      } else if (code == 0 || code == 39 || code == 49) {
        faults += "a reset to the terminal's own colours (" + std::to_string(code) + ")\n";
        foreground_ = background_ = -1;
        continue;
      } else {
        continue;
      }
      const bool isForeground =
          code == 38 || (code >= 30 && code <= 37) || (code >= 90 && code <= 97);
      colour = isForeground ? &foreground_ : &background_;
      used = isForeground ? &foregroundUsed_ : &backgroundUsed_;
      const char* kind = isForeground ? "foreground " : "background ";
      if (set == *colour) {
        faults += kind + std::to_string(set) + " set again while it is set\n";
      } else if (!*used) {
        faults += kind + std::to_string(set) + " set over one that no character used\n";
      }
      *colour = set;
      *used = false;
    }
    return faults;
  }

  int foreground_ = -1;
  int background_ = -1;
  bool foregroundUsed_ = true;
  bool backgroundUsed_ = true;
};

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

  std::string readBurst(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    return ::readBurst(terminal_, quiet, timeout);
  }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
};

TEST(TerminalWrites, EachSecondsUpdateIsOneWriteThatSetsOnlyColoursThatChange) {
  if (fakeTimeLibrary().empty()) {
    GTEST_SKIP() << "libfaketime is not installed (tools/bootstrap installs it)";
  }
  // From 10:07:09 on, a few seconds go by without a new minute.
  CommandOnPty clock(100, 34, clockInPane(fakeTimeVariables("@2026-12-22 10:07:09")));
  ASSERT_TRUE(clock.started());
  const std::string face = clock.readBurst(300ms, 5s);
  ASSERT_NE(face.find("Time: "), std::string::npos) << "no face: " << face;
  PenFollower pen;
  pen.follow(face);

  const long long before = writeCallsBy(clock.pid());
  ASSERT_GE(before, 0) << "/proc does not count the clock's writes";
  constexpr int updates = 3;
  for (int update = 1; update <= updates; ++update) {
    const std::string bytes = clock.readBurst(300ms, 2s);
    EXPECT_FALSE(bytes.empty()) << "no update " << update << " within 2 s";
    // The first update after the whole face sets the pen afresh, attributes off and black
    // background and all. The updates after it never reset the pen, and set a colour, in front
    // or behind (where a block is a space on its colour), only where the next character needs
    // another.
    const std::string faults = pen.follow(bytes);
    if (update > 1) {
      EXPECT_EQ(faults, "") << "update " << update;
    }
  }
  EXPECT_EQ(writeCallsBy(clock.pid()) - before, updates);
}

TEST(TerminalWrites, StartUpEntersTheAlternateScreenOnceWithTheCursorHidden) {
  if (fakeTimeLibrary().empty()) {
    GTEST_SKIP() << "libfaketime is not installed (tools/bootstrap installs it)";
  }
  // Everything the clock writes from its start until its face is up, and the next second:
  // the alternate screen entered once and never left, the cursor hidden and never shown, so the
  // shell's screen and the cursor never flash.
  JobOnPty clock(100, 34, clockInPane(fakeTimeVariables("@2026-12-22 10:07:09")));
  ASSERT_TRUE(clock.started());
  std::string bytes = clock.readThrough("Press Esc to exit", 5s);
  ASSERT_NE(bytes.find("Press Esc to exit"), std::string::npos) << "no face: " << bytes;
  bytes += clock.readBurst(300ms, 2s);
  const auto count = [&](std::string_view part) {
    int found = 0;
    for (std::size_t at = bytes.find(part); at != std::string::npos;
         at = bytes.find(part, at + 1)) {
      ++found;
    }
    return found;
  };
  // tmux-256color's smcup, rmcup, civis and cnorm, without their extras.
  EXPECT_EQ(count("\x1b[?1049h"), 1) << bytes;
  EXPECT_EQ(count("\x1b[?1049l"), 0) << bytes;
  EXPECT_GE(count("\x1b[?25l"), 1) << bytes;
  EXPECT_EQ(count("\x1b[?25h"), 0) << bytes;
  EXPECT_LT(bytes.find("\x1b[?1049h"), bytes.find("Time: ")) << bytes;
}

}  // namespace
