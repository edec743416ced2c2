// The real window on a virtual display: what it says without one, and the face, the question and
// a signal's exit status read back from screenshots of Xvfb.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/programs.h"

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

TEST(WindowBackEnd, WithoutADisplayTheWindowSaysSoInOneLine) {
  struct Case {
    const char* label;
    std::vector<std::string> argv;
  };
  const std::string binary = BLOCKCLOCK_BINARY;
  const std::vector<Case> cases = {
      {"--window with no display",
       {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "ASAN_OPTIONS=" + sanitizerOptions(),
        binary, "--window", "--mute"}},
      {"no terminal, a display that is not there",
       {"env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:31999", "ASAN_OPTIONS=" + sanitizerOptions(),
        binary, "--mute"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramRun run = runProgram(c.argv);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("blockclock: cannot open a window: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

namespace {
// An X server of our own on a free display; it ends with the object.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      // Xvfb picks a free display number itself and writes it to fd 3.
      dup2(ready[1], 3);
      const int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd watched{ready[0], POLLIN, 0};
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
      if (poll(&watched, 1, 100) > 0) {
        char buffer[16];
        const ssize_t count = read(ready[0], buffer, sizeof buffer);
        if (count <= 0) {
          break;
        }
        number.append(buffer, static_cast<std::size_t>(count));
      }
    }
    close(ready[0]);
    if (number.find('\n') != std::string::npos) {
      name_ = ":" + number.substr(0, number.find('\n'));
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The clock started in its window on a display, at a faked wall-clock time that runs on.
class WindowClock {
 public:
  WindowClock(const std::string& display, const std::string& fakeTime) {
    pid_ = fork();
    if (pid_ == 0) {
      const int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("TZ", "UTC", 1);
      setenv("LD_PRELOAD", fakeTimeLibrary().c_str(), 1);
      setenv("FAKETIME", fakeTime.c_str(), 1);
      setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
      setenv("ASAN_OPTIONS", sanitizerOptions().c_str(), 1);
      execl(BLOCKCLOCK_BINARY, BLOCKCLOCK_BINARY, "--window", "--mute",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~WindowClock() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowClock(const WindowClock&) = delete;
  WindowClock& operator=(const WindowClock&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it ended within `timeout` (128 + the signal for a signal), else nothing.
  std::optional<int> waitForEnd(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
};

// A screenshot of the whole display, as 0xRRGGBB pixels.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  // The colours other than black inside one character cell (row and column from 1) of a picture
  // whose top left corner is at the screen's.
  std::set<std::uint32_t> inkOfCell(int row, int column) const {
    std::set<std::uint32_t> ink;
    for (int y = (row - 1) * 16; y < row * 16 && y < height; ++y) {
      for (int x = (column - 1) * 8; x < column * 8 && x < width; ++x) {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * width + x)];
        if (pixel != 0) {
          ink.insert(pixel);
        }
      }
    }
    return ink;
  }
};

// Reads a binary PPM (P6, 8 bits a channel), as ImageMagick's import writes it.
std::optional<Screenshot> parsePpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int maxValue = 0;
  Screenshot shot;
  in >> magic >> shot.width >> shot.height >> maxValue;
  if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    return std::nullopt;
  }
  in.get();  // the one blank before the pixels
  const auto start = static_cast<std::size_t>(in.tellg());
  const std::size_t count =
      static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height);
  if (data.size() < start + 3 * count) {
    return std::nullopt;
  }
  shot.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto channel = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(data[start + 3 * i + at]));
    };
    shot.pixels[i] = channel(0) << 16 | channel(1) << 8 | channel(2);
  }
  return shot;
}

std::optional<Screenshot> takeScreenshot(const std::string& display) {
  const ProgramRun run =
      runProgram({"import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"});
  if (run.status != 0) {
    return std::nullopt;
  }
  return parsePpm(run.out);
}

std::string hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", colour);
  return text;
}

std::string inkText(const std::set<std::uint32_t>& ink) {
  std::string text;
  for (const std::uint32_t colour : ink) {
    text += hex(colour) + " ";
  }
  return text.empty() ? "(black)" : text;
}

struct CellInk {
  const char* label;
  int row;
  int column;
  std::set<std::uint32_t> ink;
};

// Takes screenshots until the cell shows the ink (or a few seconds pass); the last one.
std::optional<Screenshot> waitForInk(const std::string& display, const CellInk& cell) {
  std::optional<Screenshot> shot;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  do {
    shot = takeScreenshot(display);
    if (shot && shot->inkOfCell(cell.row, cell.column) == cell.ink) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return shot;
}

void expectInk(const Screenshot& shot, const std::vector<CellInk>& cells) {
  for (const CellInk& cell : cells) {
    SCOPED_TRACE(cell.label);
    EXPECT_EQ(inkText(shot.inkOfCell(cell.row, cell.column)), inkText(cell.ink));
  }
}

bool sendKey(const std::string& display, const std::string& key) {
  const ProgramRun found =
      runProgram({"env", "DISPLAY=" + display, "xdotool", "search", "--name", "^blockclock$"});
  const std::string window = found.out.substr(0, found.out.find('\n'));
  if (found.status != 0 || window.empty()) {
    return false;
  }
  return runProgram({"env", "DISPLAY=" + display, "xdotool", "key", "--window", window, key})
             .status == 0;
}
}  // namespace

// The real window on a virtual display, read back from screenshots: the face in its colours, the
// question after Esc, the clock again after N, and a signal's exit status.
TEST(WindowBackEnd, ShowsTheFaceAndAnswersKeysOnARealDisplay) {
  for (const char* program : {"Xvfb", "import", "xdotool"}) {
    if (!programInstalled(program)) {
      GTEST_SKIP() << program << " is not installed";
    }
  }
  if (fakeTimeLibrary().empty()) {
    GTEST_SKIP() << "libfaketime is not installed";
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // The screen is the window's own size, so the window covers it from the top left corner.
  WindowClock clock(display.name(), "@2024-03-05 17:45:30");

  const std::uint32_t green = 0x00AA00, blue = 0x0000AA, red = 0xAA0000, brown = 0xAA5500,
                      lightBlue = 0x5555FF, lightCyan = 0x55FFFF, yellow = 0xFFFF55,
                      white = 0xFFFFFF;
  // Cells that read the same from 17:45:30 to 17:45:59, however long the start takes.
  const CellInk hourCell = {"hour 5, top left block", 10, 10, {lightCyan}};
  const CellInk captionCell = {"caption P of Press Esc", 19, 2, {blue}};
  const std::vector<CellInk> face = {
      hourCell,
      {"inside the 5: black", 11, 15, {}},
      {"blank row: black", 9, 40, {}},
      {"Time line T", 1, 2, {yellow}},
      {"frame corner", 6, 1, {green}},
      {"frame line", 18, 40, {green}},
      {"first bar block", 7, 11, {red}},
      {"strip past the bar", 7, 70, {brown}},
      captionCell,
      {"big P of PM", 20, 55, {lightBlue}},
  };
  std::optional<Screenshot> shot = waitForInk(display.name(), hourCell);
  ASSERT_TRUE(shot) << "no screenshot";
  ASSERT_EQ(shot->width, 640);
  ASSERT_EQ(shot->height, 480);
  expectInk(*shot, face);

  ASSERT_TRUE(sendKey(display.name(), "Escape"));
  const CellInk questionCell = {"A of Are you sure", 19, 2, {white}};
  shot = waitForInk(display.name(), questionCell);
  ASSERT_TRUE(shot);
  expectInk(*shot, {questionCell, hourCell});

  ASSERT_TRUE(sendKey(display.name(), "n"));
  shot = waitForInk(display.name(), captionCell);
  ASSERT_TRUE(shot);
  expectInk(*shot, {captionCell, hourCell});

  kill(clock.pid(), SIGTERM);
  EXPECT_EQ(clock.waitForEnd(std::chrono::seconds(5)), 128 + SIGTERM);
}
