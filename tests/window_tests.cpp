#include <SDL.h>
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

#include "tests/tmux_session.h"
#include "window/window_keys.h"

namespace {
using Keys = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// In a sanitizer build: no leak report at exit (the display libraries keep what they allocated
// to the end), and a preloaded library (the fake time) is meant, not a mistake in the link order.
std::string asanOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  std::string options = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
  return options + "detect_leaks=0:verify_asan_link_order=0";
}

// A key without a character: code 0, then the PC scan code.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

std::string printable(const std::string& text) {
  std::string shown;
  for (const unsigned char byte : text) {
    shown += std::to_string(byte) + " ";
  }
  return shown;
}

struct KeyPressCase {
  const char* label;
  SDL_Keycode keycode;
  std::uint16_t modifiers;
  std::string text;
};

struct TypedCase {
  const char* label;
  std::string utf8;
  Keys keys;
};
}  // namespace

TEST(WindowKeys, KeyPressesWithoutTextBecomeKeyTexts) {
  const std::vector<KeyPressCase> cases = {
      {"Esc", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {"Esc with Shift", SDLK_ESCAPE, KMOD_LSHIFT, "\x1b"},
      {"Enter", SDLK_RETURN, KMOD_NONE, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, "\r"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, "\t"},
      {"Ctrl+C is an ordinary key", SDLK_c, KMOD_LCTRL, "\x03"},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, "\x01"},
      {"right Ctrl+Z", SDLK_z, KMOD_RCTRL, "\x1a"},
      {"Ctrl+Shift+C", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, "\x03"},
      {"Up", SDLK_UP, KMOD_NONE, scan(72)},
      {"Down", SDLK_DOWN, KMOD_NONE, scan(80)},
      {"Left", SDLK_LEFT, KMOD_NONE, scan(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, scan(77)},
      {"Home", SDLK_HOME, KMOD_NONE, scan(71)},
      {"End", SDLK_END, KMOD_NONE, scan(79)},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, scan(73)},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, scan(81)},
      {"Ins", SDLK_INSERT, KMOD_NONE, scan(82)},
      {"Del", SDLK_DELETE, KMOD_NONE, scan(83)},
      {"F1", SDLK_F1, KMOD_NONE, scan(59)},
      {"F5", SDLK_F5, KMOD_NONE, scan(63)},
      {"F10", SDLK_F10, KMOD_NONE, scan(68)},
      {"F11", SDLK_F11, KMOD_NONE, scan(133)},
      {"F12", SDLK_F12, KMOD_NONE, scan(134)},
      {"Alt+Q", SDLK_q, KMOD_LALT, scan(16)},
      {"Alt+P", SDLK_p, KMOD_LALT, scan(25)},
      {"Alt+A", SDLK_a, KMOD_LALT, scan(30)},
      {"Alt+L", SDLK_l, KMOD_LALT, scan(38)},
      {"Alt+Z", SDLK_z, KMOD_LALT, scan(44)},
      {"Alt+M", SDLK_m, KMOD_LALT, scan(50)},
      {"right Alt+X", SDLK_x, KMOD_RALT, scan(45)},
      {"Alt+Shift+E", SDLK_e, KMOD_LALT | KMOD_LSHIFT, scan(18)},
      {"keypad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, scan(72)},
      {"keypad 7 without Num Lock is Home", SDLK_KP_7, KMOD_NONE, scan(71)},
      {"keypad point without Num Lock is Del", SDLK_KP_PERIOD, KMOD_NONE, scan(83)},
      {"keypad 8 with Num Lock types its digit", SDLK_KP_8, KMOD_NUM, ""},
      {"a letter types its text", SDLK_a, KMOD_NONE, ""},
      {"a capital types its text", SDLK_a, KMOD_LSHIFT, ""},
      {"a digit types its text", SDLK_1, KMOD_NONE, ""},
      {"space types its text", SDLK_SPACE, KMOD_NONE, ""},
      {"Ctrl+digit is nothing", SDLK_1, KMOD_LCTRL, ""},
      {"Shift alone is nothing", SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const KeyPressCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(printable(keyTextForKeyPress(c.keycode, c.modifiers)), printable(c.text));
  }
}

TEST(WindowKeys, TypedTextBecomesCodePageKeys) {
  const std::vector<TypedCase> cases = {
      {"letters", "aZ", {"a", "Z"}},
      {"digits and punctuation", "1 ~", {"1", " ", "~"}},
      {"é is the credit key 130", "\xC3\xA9", {"\x82"}},
      {"Ä is 142", "\xC3\x84", {"\x8E"}},
      {"letter then accented", "y\xC3\xA9", {"y", "\x82"}},
      {"full block is 219", "\xE2\x96\x88", {"\xDB"}},
      {"no-break space is 255", "\xC2\xA0", {"\xFF"}},
      {"house symbol is 127", "\xE2\x8C\x82", {"\x7F"}},
      {"euro sign is not in the code page", "\xE2\x82\xAC", {}},
      {"smiley would be code 1: dropped", "\xE2\x98\xBA", {}},
      {"arrow would be code 24: dropped", "\xE2\x86\x91", {}},
      {"CJK dropped, ASCII kept", "\xE6\x97\xA5x", {"x"}},
      {"a cut-off character is dropped", "\xC3", {}},
      {"a stray continuation byte is dropped", "\xA9q", {"q"}},
      {"an overlong form is dropped", "\xC0\xAF", {}},
      {"empty", "", {}},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(keyTextsForTypedText(c.utf8), c.keys);
  }
}

TEST(WindowBackEnd, WithoutADisplayTheWindowSaysSoInOneLine) {
  struct Case {
    const char* label;
    std::vector<std::string> argv;
  };
  const std::string binary = BLOCKCLOCK_BINARY;
  const std::vector<Case> cases = {
      {"--window with no display",
       {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "ASAN_OPTIONS=" + asanOptions(), binary,
        "--window", "--mute"}},
      {"no terminal, a display that is not there",
       {"env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:31999", "ASAN_OPTIONS=" + asanOptions(), binary,
        "--mute"}},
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
      setenv("ASAN_OPTIONS", asanOptions().c_str(), 1);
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
