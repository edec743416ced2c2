// The real binary in a real terminal client: xterm on a virtual display, its window read back as
// pixels.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/processes.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How xterm is started: the terminal type it announces, and its font.
struct XtermSetup {
  const char* label;
  const char* terminalType;
  std::vector<std::string> fontArguments;
  // The rows of the face (1 to 30) the comparison looks at; empty for the whole window.
  std::vector<int> rowsCompared;
  // The clock's options after --mute, as the shell reads them.
  std::string options;
  // The big digits' colour as xterm shows it: its bright cyan, or its bright green.
  std::uint32_t digitsInk = 0x00ffff;
};

// The blank xterm leaves around the cells, in pixels.
constexpr int xtermBorder = 2;

// An xterm of 80x30 at a place of the display, running the clock at the wall time written in a
// file; it ends with the object.
class ClockInXterm {
 public:
  ClockInXterm(const std::string& display, const std::string& title, const XtermSetup& setup, int x,
               int y, const std::string& timeFile)
      : display_(display), title_(title) {
    std::vector<std::string> argv = {"xterm",
                                     "-geometry",
                                     "80x30+" + std::to_string(x) + "+" + std::to_string(y),
                                     "-bw",
                                     "0",
                                     "+sb",
                                     "-T",
                                     title,
                                     "-tn",
                                     setup.terminalType};
    argv.insert(argv.end(), setup.fontArguments.begin(), setup.fontArguments.end());
    const std::string clock =
        "exec env LC_ALL=C.UTF-8 TZ=UTC ASAN_OPTIONS=" + shellQuote(sanitizerOptions()) + " " +
        fakeTimeFileVariables(timeFile) + " " + shellQuote(BLOCKCLOCK_BINARY) + " --mute " +
        setup.options;
    argv.insert(argv.end(), {"-e", "/bin/sh", "-c", clock});
    pid_ = fork();
    if (pid_ == 0) {
      quietChildOnDisplay(display);
      // xterm itself in a UTF-8 locale, as a desktop starts it.
      setenv("LC_ALL", "C.UTF-8", 1);
      execProgram(argv);
    }
  }
  ~ClockInXterm() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ClockInXterm(const ClockInXterm&) = delete;
  ClockInXterm& operator=(const ClockInXterm&) = delete;

  const std::string& title() const { return title_; }

  // The clock's process, once xterm has started it; -1 before.
  pid_t clock() const {
    for (const auto& [pid, name] : descendantsOf(pid_)) {
      if (name == "blockclock") {
        return pid;
      }
    }
    return -1;
  }

  // The write system calls the clock made so far, -1 before it runs.
  long long writes() const {
    const pid_t running = clock();
    return running > 0 ? writeCallsBy(running) : -1;
  }

  // Waits until the clock has made a write after `before` (a count from writes()).
  bool waitForWriteAfter(long long before, std::chrono::milliseconds timeout = 5s) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (writes() > before) {
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Waits until the clock has painted its face and then written nothing for a while.
  bool waitUntilQuiet(std::chrono::milliseconds quiet = 700ms) const {
    const Clock::time_point deadline = Clock::now() + 10s;
    long long seen = -1;
    Clock::time_point since = Clock::now();
    while (Clock::now() < deadline) {
      const long long now = writes();
      if (now != seen) {
        seen = now;
        since = Clock::now();
      } else if (now > 0 && Clock::now() - since >= quiet) {
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // The pixels of the window, as ImageMagick's import reads them.
  std::optional<Screenshot> screenshot() const {
    const ProgramRun found = runProgram({"env", "DISPLAY=" + display_, "xdotool", "search",
                                         "--onlyvisible", "--name", "^" + title_ + "$"});
    const std::string window = found.out.substr(0, found.out.find('\n'));
    if (found.status != 0 || window.empty()) {
      return std::nullopt;
    }
    const ProgramRun shot =
        runProgram({"import", "-display", display_, "-window", window, "-depth", "8", "ppm:-"});
    if (shot.status != 0) {
      return std::nullopt;
    }
    return parsePpm(shot.out);
  }

 private:
  std::string display_;
  std::string title_;
  pid_t pid_ = -1;
};

// How two pictures of the window differ in the given rows of the face (all of the window when
// there are none): how many pixels, and the box around them; empty when they are the same.
std::string pixelDifferences(const Screenshot& seen, const Screenshot& expected,
                             const std::vector<int>& rows) {
  if (seen.width != expected.width || seen.height != expected.height) {
    return "the windows differ in size: " + std::to_string(seen.width) + "x" +
           std::to_string(seen.height) + " and " + std::to_string(expected.width) + "x" +
           std::to_string(expected.height);
  }
  int count = 0;
  int left = seen.width;
  int right = -1;
  int top = seen.height;
  int bottom = -1;
  const int rowHeight = (seen.height - 2 * xtermBorder) / 30;
  for (int y = 0; y < seen.height; ++y) {
    const int row = (y - xtermBorder) / rowHeight + 1;
    if (!rows.empty() && std::find(rows.begin(), rows.end(), row) == rows.end()) {
      continue;
    }
    for (int x = 0; x < seen.width; ++x) {
      const auto at = static_cast<std::size_t>(y * seen.width + x);
      if (seen.pixels[at] != expected.pixels[at]) {
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (count == 0) {
    return "";
  }
  return std::to_string(count) + " pixels differ, within x " + std::to_string(left) + "-" +
         std::to_string(right) + ", y " + std::to_string(top) + "-" + std::to_string(bottom);
}

// Writes a picture as a binary PPM, for a person to look at when a comparison failed.
void savePpm(const Screenshot& shot, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << shot.width << " " << shot.height << "\n255\n";
  for (const std::uint32_t pixel : shot.pixels) {
    file.put(static_cast<char>(pixel >> 16 & 0xff));
    file.put(static_cast<char>(pixel >> 8 & 0xff));
    file.put(static_cast<char>(pixel & 0xff));
  }
}

std::string whyNoXterm() {
  for (const char* program : {"xterm", "Xvfb", "import", "xdotool"}) {
    if (!programInstalled(program)) {
      return std::string(program) + " is not installed (tools/bootstrap installs it)";
    }
  }
  if (fakeTimeLibrary().empty()) {
    return "libfaketime is not installed (tools/bootstrap installs it)";
  }
  return {};
}

bool fontInstalled(const std::string& family) {
  return programInstalled("fc-list") &&
         runProgram({"fc-list", family}).out.find(family) != std::string::npos;
}
// The face's blocks, one above the other, that show a seam: for each two block cells on the
// big digits' rows or the day-half's (their centres of one colour, not the background's), the
// pixel columns where a pixel between the two centres is nearer the background than that colour.
int blockSeams(const Screenshot& shot) {
  const auto pixel = [&](int x, int y) {
    return shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
  };
  const auto distance = [](std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16}) {
      sum += std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff));
    }
    return sum;
  };
  // The last cell of the last row is blank on every face.
  const std::uint32_t background =
      pixel(shot.width - 1 - xtermBorder, shot.height - 1 - xtermBorder);
  const int cellWidth = (shot.width - 2 * xtermBorder) / 80;
  const int cellHeight = (shot.height - 2 * xtermBorder) / 30;
  const auto centre = [&](int row, int column) {
    return pixel(xtermBorder + (column - 1) * cellWidth + cellWidth / 2,
                 xtermBorder + (row - 1) * cellHeight + cellHeight / 2);
  };
  int seams = 0;
  for (const auto& [top, bottom] : {std::pair{10, 16}, std::pair{20, 26}}) {
    for (int row = top; row < bottom; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const std::uint32_t ink = centre(row, column);
        if (ink == background || centre(row + 1, column) != ink) {
          continue;
        }
        const int left = xtermBorder + (column - 1) * cellWidth;
        const int middle = xtermBorder + (row - 1) * cellHeight + cellHeight / 2;
        for (int x = left; x < left + cellWidth; ++x) {
          for (int y = middle; y < middle + cellHeight; ++y) {
            if (distance(pixel(x, y), background) < distance(pixel(x, y), ink)) {
              ++seams;
              break;
            }
          }
        }
      }
    }
  }
  return seams;
}

// For each set-up, side by side, a clock stepped from 10:07:07 through the change of the
// seconds' tens to 10:07:12, and one started at 10:07:12: the two windows must look the same
// (no ink of an old digit left). Each set-up's two windows take a row of the display, each in a
// place of `placeWidth` by `placeHeight` pixels. Gives the pictures of the clocks started at
// 10:07:12, empty where there was none.
std::vector<Screenshot> compareSteppedWithFresh(const std::vector<XtermSetup>& setups,
                                                int placeWidth, int placeHeight) {
  const VirtualDisplay display(std::to_string(2 * placeWidth) + "x" +
                               std::to_string(placeHeight * static_cast<int>(setups.size())) +
                               "x24");
  if (display.name().empty()) {
    ADD_FAILURE() << "Xvfb did not start";
    return {};
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("blockclock-xterm-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(folder);

  const std::vector<std::string> steps = {"10:07:08", "10:07:09", "10:07:10", "10:07:11",
                                          "10:07:12"};
  const std::string day = "2026-12-22 ";
  std::vector<std::string> steppedTimes;
  std::vector<std::unique_ptr<ClockInXterm>> stepped;
  std::vector<std::unique_ptr<ClockInXterm>> fresh;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    const std::string steppedTime = (folder / ("stepped" + std::to_string(i))).string();
    const std::string freshTime = (folder / ("fresh" + std::to_string(i))).string();
    if (!setFakeTime(steppedTime, day + "10:07:07") ||
        !setFakeTime(freshTime, day + steps.back())) {
      ADD_FAILURE() << "cannot write the fake time into " << folder;
      return {};
    }
    steppedTimes.push_back(steppedTime);
    const int y = static_cast<int>(i) * placeHeight;
    stepped.push_back(std::make_unique<ClockInXterm>(display.name(), "stepped" + std::to_string(i),
                                                     setups[i], 0, y, steppedTime));
    fresh.push_back(std::make_unique<ClockInXterm>(display.name(), "fresh" + std::to_string(i),
                                                   setups[i], placeWidth, y, freshTime));
  }
  for (std::size_t i = 0; i < setups.size(); ++i) {
    if (!stepped[i]->waitUntilQuiet() || !fresh[i]->waitUntilQuiet()) {
      ADD_FAILURE() << setups[i].label << ": the clock drew nothing";
      return {};
    }
  }
  for (const std::string& step : steps) {
    std::vector<long long> before;
    for (std::size_t i = 0; i < setups.size(); ++i) {
      before.push_back(stepped[i]->writes());
      EXPECT_TRUE(setFakeTime(steppedTimes[i], day + step));
    }
    for (std::size_t i = 0; i < setups.size(); ++i) {
      EXPECT_TRUE(stepped[i]->waitForWriteAfter(before[i]))
          << setups[i].label << ": " << step << " was not drawn";
    }
  }

  std::vector<Screenshot> freshShots;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    SCOPED_TRACE(setups[i].label);
    // xterm draws what it was sent a little later.
    std::string differences = "no screenshot";
    std::optional<Screenshot> steppedShot;
    std::optional<Screenshot> freshShot;
    const Clock::time_point deadline = Clock::now() + 5s;
    do {
      steppedShot = stepped[i]->screenshot();
      freshShot = fresh[i]->screenshot();
      if (steppedShot && freshShot) {
        differences = pixelDifferences(*steppedShot, *freshShot, setups[i].rowsCompared);
        if (differences.empty()) {
          break;
        }
      }
      std::this_thread::sleep_for(100ms);
    } while (Clock::now() < deadline);
    if (!steppedShot || !freshShot) {
      ADD_FAILURE() << "no screenshot of the windows";
      freshShots.emplace_back();
      continue;
    }
    if (!differences.empty()) {
      const std::string base =
          "/tmp/blockclock-xterm-" + std::to_string(getpid()) + "-" + std::to_string(i);
      savePpm(*steppedShot, base + "-stepped.ppm");
      savePpm(*freshShot, base + "-fresh.ppm");
      ADD_FAILURE() << "the clock run from 10:07:07 does not look like the one started at "
                    << steps.back() << ": " << differences << " (the windows are in " << base
                    << "-stepped.ppm and -fresh.ppm)";
    }
    // Both show the face: its digits in their colour.
    int digits = 0;
    for (const std::uint32_t pixel : freshShot->pixels) {
      digits += pixel == setups[i].digitsInk ? 1 : 0;
    }
    EXPECT_GT(digits, 5000) << "the face's digits are not there";
    freshShots.push_back(std::move(*freshShot));
  }
  stepped.clear();
  fresh.clear();
  std::filesystem::remove_all(folder);
  return freshShots;
}
}  // namespace

TEST(ClockInXterm, AFaceRunThroughChangesLooksLikeOneStartedAtItsTime) {
  if (const std::string why = whyNoXterm(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // xterm's own bitmap font, where the bright colours of an 8-colour terminal are bold drawn
  // twice a pixel apart; and a TrueType font, whose block is wider than its cell. Its lines
  // overlap their neighbours too, and where xterm's reads happen to cut a run of them the seam
  // looks different, in two fresh starts as well: there the rows these seconds change are
  // compared (the Time line, the bar and the big digits).
  // The six digits of the 24-hour face, the last of them in the last columns, and a date, all
  // bright and so bold there.
  std::vector<XtermSetup> setups = {{"TERM=xterm, xterm's own font", "xterm", {}, {}, ""},
                                    {"TERM=xterm, xterm's own font, 24-hour, dated, light green",
                                     "xterm",
                                     {},
                                     {},
                                     "--24-hour --date --colour light-green",
                                     0x00ff00}};
  if (fontInstalled("DejaVu Sans Mono")) {
    setups.push_back({"TERM=xterm-256color, DejaVu Sans Mono",
                      "xterm-256color",
                      {"-fa", "DejaVu Sans Mono", "-fs", "10"},
                      {1, 7, 10, 11, 12, 13, 14, 15, 16},
                      ""});
  }
  compareSteppedWithFresh(setups, 700, 480);
}

TEST(ClockInXterm, BlocksFillTheirCellsWithATrueTypeFontOnFewColoursOrNone) {
  if (const std::string why = whyNoXterm(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  if (!fontInstalled("DejaVu Sans Mono")) {
    GTEST_SKIP()
        << "DejaVu Sans Mono is not installed (tools/bootstrap installs fonts-dejavu-core)";
  }
  // A TrueType block character is shorter than xterm's line, which leaves a dark seam between
  // two rows of blocks; drawn in bold, it leaves slivers of an old digit beside a new one. On 8
  // colours (the bright digits) and on none (vt100, black blocks on xterm's white), the blocks
  // must fill their cells whole, and the rows these seconds change must look as a fresh start's
  // do (the lines of the frame overlap their neighbours, as above). vt100's cursor, which cannot
  // be hidden, rests on the first cell: filled whether or not its window has the focus.
  const std::vector<int> rowsChanged = {1, 7, 10, 11, 12, 13, 14, 15, 16};
  const std::vector<XtermSetup> setups = {
      {"TERM=xterm, DejaVu Sans Mono 11",
       "xterm",
       {"-fa", "DejaVu Sans Mono", "-fs", "11"},
       rowsChanged,
       ""},
      {"TERM=vt100, DejaVu Sans Mono 11",
       "vt100",
       {"-fa", "DejaVu Sans Mono", "-fs", "11", "-xrm", "*alwaysHighlight: true"},
       rowsChanged,
       "",
       0x000000}};
  const std::vector<Screenshot> shots = compareSteppedWithFresh(setups, 750, 600);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (shots[i].pixels.empty()) {
      continue;
    }
    const int seams = blockSeams(shots[i]);
    if (seams > 0) {
      const std::string path = "/tmp/blockclock-xterm-" + std::to_string(getpid()) + "-seams-" +
                               std::to_string(i) + ".ppm";
      savePpm(shots[i], path);
      ADD_FAILURE() << setups[i].label << ": " << seams << " seams in the blocks (the window is in "
                    << path << ")";
    }
  }
}
