#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/window_close.h"

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& more) {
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
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3",         "-screen",
                                     "0",    screen,       "-nolisten", "tcp"};
    argv.insert(argv.end(), more.begin(), more.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
      pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    execvp("Xvfb", pointers.data());
    _exit(127);
  }
  close(ready[1]);
  std::string number;
  pollfd watched{ready[0], POLLIN, 0};
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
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

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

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

void quietChildOnDisplay(const std::string& display) {
  const int devNull = open("/dev/null", O_RDWR);
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  setenv("DISPLAY", display.c_str(), 1);
}

WindowManager::WindowManager(const std::string& display) {
  pid_ = fork();
  if (pid_ == 0) {
    quietChildOnDisplay(display);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until it manages the screen, a window would open unmanaged.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline &&
         runProgram({"env", "DISPLAY=" + display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                 .out.find("window id") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string clockWindow(const std::string& display) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  do {
    const ProgramRun found =
        runProgram({"env", "DISPLAY=" + display, "xdotool", "search", "--name", "^blockclock$"});
    const std::string window = found.out.substr(0, found.out.find('\n'));
    if (found.status == 0 && !window.empty()) {
      return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return "";
}

bool sendKey(const std::string& display, const std::string& key) {
  const std::string window = clockWindow(display);
  return !window.empty() &&
         runProgram({"env", "DISPLAY=" + display, "xdotool", "key", "--window", window, key})
                 .status == 0;
}

bool sendKeysWithoutPause(const std::string& display, const std::vector<std::string>& keys) {
  const std::string window = clockWindow(display);
  std::vector<std::string> argv = {"env", "DISPLAY=" + display, "xdotool", "key", "--delay",
                                   "0",   "--window",           window};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return !window.empty() && runProgram(argv).status == 0;
}

bool movePointer(const std::string& display, int x, int y) {
  return runProgram({"env", "DISPLAY=" + display, "xdotool", "mousemove", std::to_string(x),
                     std::to_string(y)})
             .status == 0;
}

bool movePointerBy(const std::string& display, int x, int y) {
  return runProgram({"env", "DISPLAY=" + display, "xdotool", "mousemove_relative", "--",
                     std::to_string(x), std::to_string(y)})
             .status == 0;
}

std::string pointerPlace(const std::string& display) {
  const ProgramRun run =
      runProgram({"env", "DISPLAY=" + display, "xdotool", "getmouselocation", "--shell"});
  std::string x;
  std::string y;
  for (const std::string& line : linesOf(run.out)) {
    if (line.starts_with("X=")) {
      x = line.substr(2);
    } else if (line.starts_with("Y=")) {
      y = line.substr(2);
    }
  }
  return run.status != 0 || x.empty() || y.empty() ? "" : x + "," + y;
}

bool clickAt(const std::string& display, int x, int y) {
  return runProgram({"env", "DISPLAY=" + display, "xdotool", "mousemove", std::to_string(x),
                     std::to_string(y), "click", "1"})
             .status == 0;
}

bool sendCloseRequest(const std::string& display) {
  const std::string window = clockWindow(display);
  return !window.empty() && sendWindowCloseRequest(display, std::stoul(window));
}

namespace {
// The window's place and size as xwininfo tells them, "WIDTHxHEIGHT+X+Y"; empty when it cannot.
std::string windowPlace(const std::string& display, const std::string& window) {
  const ProgramRun info = runProgram({"env", "DISPLAY=" + display, "xwininfo", "-id", window});
  const auto field = [&](const std::string& name) {
    const std::size_t at = info.out.find(name);
    if (at == std::string::npos) {
      return std::string();
    }
    const std::size_t start = info.out.find_first_not_of(' ', at + name.size());
    return info.out.substr(start, info.out.find('\n', start) - start);
  };
  const std::string x = field("Absolute upper-left X:");
  const std::string y = field("Absolute upper-left Y:");
  const std::string width = field("Width:");
  const std::string height = field("Height:");
  if (info.status != 0 || x.empty() || y.empty() || width.empty() || height.empty()) {
    return "";
  }
  return width + "x" + height + "+" + x + "+" + y;
}
}  // namespace

std::string settledWindowPlace(const std::string& display, const std::string& expected) {
  const std::string window = clockWindow(display);
  if (window.empty()) {
    return "";
  }
  // A place stands once it has not changed for a second; where the place to come is known, a
  // window manager slow to move it on a busy machine is waited for until the deadline.
  std::string place = windowPlace(display, window);
  Clock::time_point since = Clock::now();
  const Clock::time_point deadline = since + std::chrono::seconds(30);
  while ((Clock::now() - since < std::chrono::seconds(1) ||
          (!expected.empty() && place != expected)) &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::string now = windowPlace(display, window); now != place) {
      place = std::move(now);
      since = Clock::now();
    }
  }
  return place;
}

std::string windowManagerView(const std::string& display) {
  const std::string window = clockWindow(display);
  const auto said = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"env", "DISPLAY=" + display});
    std::string out = runProgram(argv).out;
    while (!out.empty() && out.back() == '\n') {
      out.pop_back();
    }
    return out;
  };
  return "the clock's window " + window + ", the window with the focus " +
         said({"xdotool", "getwindowfocus"}) + "; " +
         said({"xprop", "-id", window, "_NET_WM_STATE", "WM_STATE", "_NET_FRAME_EXTENTS"});
}

bool waitForWindowSize(const std::string& display, const std::string& size) {
  const std::string window = clockWindow(display);
  const bool placed = size.find('+') != std::string::npos;
  const std::string wanted = "-geometry " + size + (placed ? "\n" : "+");
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  do {
    const ProgramRun info = runProgram({"env", "DISPLAY=" + display, "xwininfo", "-id", window});
    if (info.out.find(wanted) != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return false;
}

std::string pictureDifferences(const Screenshot& shot, const Picture& picture, int left, int top) {
  int wrong = 0;
  std::string first;
  const auto hex = [](std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", colour);
    return std::string(text);
  };
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool inside =
          x >= left && x < left + picture.width && y >= top && y < top + picture.height;
      const std::uint32_t expected = inside ? picture.at(x - left, y - top) : 0;
      const std::uint32_t seen = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
      if (seen != expected && wrong++ == 0) {
        first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + hex(seen) +
                " instead of " + hex(expected);
      }
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ, first " + first;
}

std::string waitForPicture(const std::string& display, const Picture& picture, int left, int top) {
  std::string differences = "no screenshot";
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  do {
    if (const std::optional<Screenshot> shot = takeScreenshot(display)) {
      differences = pictureDifferences(*shot, picture, left, top);
      if (differences.empty()) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return differences;
}

double lightOf(std::uint32_t level) {
  const double value = static_cast<double>(level) / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

LineInk lineAcross(const Screenshot& shot, int x, int nearY, int reach) {
  LineInk line;
  for (int y = std::max(0, nearY - reach); y < std::min(shot.height, nearY + reach); ++y) {
    const std::uint32_t pixel = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
    if ((pixel & 0xFF00FFu) != 0) {
      continue;  // not the green of a line
    }
    const double light = lightOf((pixel >> 8) & 0xFFu);
    line.ink += light;
    line.middle += light * (y + 0.5);
  }
  if (line.ink > 0) {
    line.middle /= line.ink;
  }
  return line;
}

std::optional<PictureBox> pictureBox(const Screenshot& shot, int column) {
  const int middleX = column >= 0 ? column : shot.width / 2;
  // Down the column, the lines across are the strip's frame above and below it, then the rules
  // of rows 18 and 28: the last two runs of a line's green.
  const auto green = [&](int y) {
    const std::uint32_t pixel = shot.pixels[static_cast<std::size_t>(y * shot.width + middleX)];
    return (pixel & 0xFF00FFu) == 0 && (pixel & 0xFF00u) != 0;
  };
  std::vector<int> runs;
  for (int y = 0; y < shot.height; ++y) {
    if (green(y) && (y == 0 || !green(y - 1))) {
      runs.push_back(y);
    }
  }
  if (runs.size() < 2) {
    return std::nullopt;
  }
  const LineInk rule18 = lineAcross(shot, middleX, runs[runs.size() - 2], 4);
  const LineInk rule28 = lineAcross(shot, middleX, runs.back(), 4);
  const double scale = (rule28.middle - rule18.middle) / 160;
  PictureBox box;
  box.top = rule18.middle - 279.5 * scale;
  box.height = 480 * scale;
  const int row = static_cast<int>(rule18.middle);
  int first = 0;
  while (first < shot.width &&
         (shot.pixels[static_cast<std::size_t>(row * shot.width + first)] & 0xFF00u) == 0) {
    ++first;
  }
  int last = shot.width - 1;
  while (last > first &&
         (shot.pixels[static_cast<std::size_t>(row * shot.width + last)] & 0xFF00u) == 0) {
    --last;
  }
  box.left = first;
  box.width = last + 1 - first;
  return box;
}

std::optional<PictureBox> waitForPictureWidth(const std::string& display, double width,
                                              int column) {
  std::optional<PictureBox> box;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  do {
    if (const std::optional<Screenshot> shot = takeScreenshot(display)) {
      box = pictureBox(*shot, column);
      if (box && std::abs(box->width - width) <= 1) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < deadline);
  return box;
}
