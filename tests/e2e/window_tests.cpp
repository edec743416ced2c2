// The real window on a virtual display: what it says without one, and the face, the question and
// a signal's exit status read back from screenshots of Xvfb.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "tests/support/big_digits.h"
#include "tests/support/clock_command.h"
#include "tests/support/face.h"
#include "tests/support/programs.h"
#include "tests/support/sound_capture.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_clock.h"
#include "tests/support/x_client.h"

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
using Clock = std::chrono::steady_clock;

// Gives the window a size and puts it in the screen's top left corner; with no window manager on
// the display it takes them as given.
bool placeWindow(const std::string& display, const std::string& window, int width, int height) {
  const std::string at = "DISPLAY=" + display;
  return runProgram({"env", at, "xdotool", "windowsize", window, std::to_string(width),
                     std::to_string(height)})
                 .status == 0 &&
         runProgram({"env", at, "xdotool", "windowmove", window, "0", "0"}).status == 0;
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

// Takes screenshots until the cell shows the ink (or `timeout` passes); the last one.
std::optional<Screenshot> waitForInk(const std::string& display, const CellInk& cell,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  std::optional<Screenshot> shot;
  const Clock::time_point deadline = Clock::now() + timeout;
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

// A screen larger than the window, with a window manager on it to carry out fullscreen; the
// manager only once the display has started.
class ManagedDisplay {
 public:
  ManagedDisplay() : display_("1600x1000x24") {
    if (!display_.name().empty()) {
      manager_.emplace(display_.name());
    }
  }
  const std::string& name() const { return display_.name(); }

 private:
  VirtualDisplay display_;
  std::optional<WindowManager> manager_;
};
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

// A hangup that reaches the X server and the clock together (the session that ran both ends):
// the server drops its connections at once, and the clock, whichever it notices first, ends as
// the hangup says, with 129, every time. The server going alone is a lost display: status 1.
TEST(WindowBackEnd, AHangupThatTakesTheServerTooEndsWithItsStatus) {
  for (const char* program : {"Xvfb", "import"}) {
    if (!programInstalled(program)) {
      GTEST_SKIP() << program << " is not installed";
    }
  }
  if (fakeTimeLibrary().empty()) {
    GTEST_SKIP() << "libfaketime is not installed";
  }
  struct Case {
    const char* label;
    int toServer;  // 0: the server goes on
    bool hangUpTheClock;
    int status;
    int runs;  // a race that went wrong one run in four before shows in ten
  };
  const std::vector<Case> cases = {
      {"the hangup reaches both, the server first", SIGHUP, true, 129, 10},
      {"the hangup reaches the clock alone", 0, true, 129, 3},
      {"the server alone ends", SIGTERM, false, 1, 1},
  };
  const CellInk hourCell = {"hour 5, top left block", 10, 10, {0x55FFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One server for all the runs of a case: a hangup makes an X server drop every connection
    // and start afresh, not end.
    const VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    for (int run = 1; run <= c.runs; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      // A clock that could not reach the server (one just starting afresh after a hangup, or
      // slow to answer on a busy machine) ends at once with status 1 and is started again: the
      // ending after the hangup is what counts here.
      std::unique_ptr<WindowClock> started;
      for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        auto clock = std::make_unique<WindowClock>(display.name(), "@2024-03-05 17:45:30");
        const std::optional<Screenshot> shot =
            waitForInk(display.name(), hourCell, std::chrono::seconds(15));
        if (shot && shot->inkOfCell(hourCell.row, hourCell.column) == hourCell.ink) {
          started = std::move(clock);
        }
      }
      ASSERT_TRUE(started) << "the window did not show the face in three tries";
      WindowClock& clock = *started;
      if (c.toServer != 0) {
        kill(display.pid(), c.toServer);
      }
      if (c.hangUpTheClock) {
        kill(clock.pid(), SIGHUP);
      }
      EXPECT_EQ(clock.waitForEnd(std::chrono::seconds(5)), c.status);
    }
  }
}

// Another client destroys the clock's window: the X server refuses what the clock asks of it
// next, and the clock ends with status 1 and one line that says so, not Xlib's dump of the
// request.
TEST(WindowBackEnd, ARequestTheXServerRefusesEndsItWithOneLine) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  auto clock = std::async(std::launch::async, [&] {
    return runProgram(
        {"env", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy",
         "ASAN_OPTIONS=" + sanitizerOptions(), BLOCKCLOCK_BINARY, "--window", "--mute"},
        std::chrono::seconds(30));
  });
  const std::string window = clockWindow(display.name());
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(XClient(display.name()).destroyWindow(std::stoul(window)));
  ASSERT_EQ(clock.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the clock still runs";
  const ProgramRun ended = clock.get();
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err.rfind("blockclock: the X server refused a request: ", 0), 0u) << ended.err;
  EXPECT_EQ(ended.err.find('\n'), ended.err.size() - 1) << ended.err;
}

// The close button asks the question as Esc does; pressed again while the question shows, it
// answers Yes: the farewell tones, and the program ends with status 0.
TEST(WindowBackEnd, ClosingAsksTheQuestionAndClosingAgainSaysFarewell) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const ScratchFile audio("window-farewell.raw");
  WindowRun run;
  run.arguments = {"--window"};
  run.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio.path()}};
  WindowClock clock(display.name(), "@2024-03-05 17:45:30", run);

  const CellInk hourCell = {"hour 5, top left block", 10, 10, {0x55FFFF}};
  ASSERT_TRUE(waitForInk(display.name(), hourCell));
  ASSERT_TRUE(sendCloseRequest(display.name()));
  const CellInk questionCell = {"A of Are you sure", 19, 2, {0xFFFFFF}};
  std::optional<Screenshot> shot = waitForInk(display.name(), questionCell);
  ASSERT_TRUE(shot);
  expectInk(*shot, {questionCell, hourCell});

  ASSERT_TRUE(sendCloseRequest(display.name()));
  EXPECT_EQ(clock.waitForEnd(std::chrono::seconds(8)), 0);
  // Rising tones of a tick each for the question; the farewell's falling 10, 10 and 15 ticks.
  const HeardSound heard = splitIntoPieces(readDiskAudio(audio.path()));
  const std::vector<ExpectedPiece> tones = {
      {1000, 54.9}, {2000, 54.9}, {3000, 54.9}, {2000, 549.5}, {1500, 549.5}, {1000, 824.2},
  };
  EXPECT_EQ(soundDifferences(tones, tonesOf(heard)), "")
      << "heard: " << describeSound(heard.pieces);
}

// F11 under a window manager: the window covers the screen, and the picture is the renderer's at
// the largest whole factor, centred on black, pixel for pixel. Alt+Enter gives the window back.
TEST(WindowBackEnd, F11FillsTheScreenWithTheExactPictureAndAltEnterGivesTheWindowBack) {
  if (const std::string why = whyNoWindowManagerTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const ManagedDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // A frozen wall clock: the face stays the golden one of 17:45:37.
  WindowClock clock(display.name(), "2024-03-05 17:45:37");
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  ASSERT_FALSE(clockWindow(display.name()).empty());
  // F11 once the window manager has the window in its frame, as a person's would come.
  ASSERT_EQ(settledWindowPlace(display.name()).rfind("640x480+", 0), 0u);

  const std::string before = windowManagerView(display.name());
  ASSERT_TRUE(sendKey(display.name(), "F11"));
  // 1600x1000 holds the picture twice over (1280x960), with 160 and 20 pixels of black around it.
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 160, 20),
      "")
      << "before F11: " << before << "\nafter it: " << windowManagerView(display.name());

  EXPECT_TRUE(waitForWindowSize(display.name(), "1600x1000"));

  ASSERT_TRUE(sendKey(display.name(), "alt+Return"));
  EXPECT_TRUE(waitForWindowSize(display.name(), "640x480"));
}

// F11, then Alt+Enter, there and back: the window comes back exactly where it stood and at its
// size, with a window manager (openbox, whose frame it is in) and without one; and the pointer,
// left over the window, stays where it was all along (SDL would put it back at its place in the
// window, and so elsewhere on the screen, as the window moves).
TEST(WindowBackEnd, FullScreenThereAndBackKeepsTheWindowsPlaceAndThePointer) {
  if (const std::string why = whyNoWindowManagerTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const bool managed : {true, false}) {
    SCOPED_TRACE(managed ? "openbox" : "no window manager");
    const VirtualDisplay display("1600x1000x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    std::optional<WindowManager> manager;
    if (managed) {
      manager.emplace(display.name());
    }
    WindowClock clock(display.name(), "2024-03-05 17:45:37");
    ASSERT_FALSE(clockWindow(display.name()).empty());
    // 640x480, centred: at 480,260, or a little lower and to the right inside openbox's frame.
    const std::string opened = settledWindowPlace(display.name());
    ASSERT_EQ(opened.rfind("640x480+", 0), 0u) << opened;
    ASSERT_TRUE(movePointer(display.name(), 700, 500));
    for (const char* key : {"F11", "alt+Return"}) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(sendKey(display.name(), key));
      EXPECT_EQ(settledWindowPlace(display.name(), "1600x1000+0+0"), "1600x1000+0+0");
      EXPECT_EQ(pointerPlace(display.name()), "700,500") << "full screen";
      ASSERT_TRUE(sendKey(display.name(), key));
      EXPECT_EQ(settledWindowPlace(display.name(), opened), opened);
      EXPECT_EQ(pointerPlace(display.name()), "700,500") << "back in the window";
    }
  }
}

// With no console fonts on the system at all the window still shows the whole face, text and
// all, and the question after Esc: its glyphs are its own.
TEST(WindowBackEnd, ShowsTheWholeFaceWithNoConsoleFontsInstalled) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  if (geteuid() != 0 || !programInstalled("unshare")) {
    GTEST_SKIP() << "hiding the fonts takes root and unshare";
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // A mount namespace of the clock's own, with an empty folder over the fonts.
  WindowRun run;
  run.wrapper = {"unshare", "-m", "sh", "-c",
                 "mount -t tmpfs none /usr/share/consolefonts && "
                 "test -z \"$(ls /usr/share/consolefonts)\" && exec \"$0\" \"$@\""};
  WindowClock clock(display.name(), "2024-03-05 17:45:37", run);
  TextConsole golden = consoleOfFace(goldenFace("174537"));
  EXPECT_EQ(waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 1), 0, 0),
            "");

  ASSERT_TRUE(sendKey(display.name(), "Escape"));
  golden.moveCursor(19, 2);
  for (const auto& [text, colour] : std::vector<std::pair<std::string, int>>{
           {"Are you sure? ", 15}, {"Y", 12}, {"es", 11}, {"  N", 12}, {"o", 11}}) {
    golden.setColour(colour);
    golden.writeText(text);
  }
  golden.writeText(std::string(80 - 22, ' '));
  EXPECT_EQ(waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 1), 0, 0),
            "");
}

// Resized, the window keeps the picture at the largest whole factor that fits, centred on black.
TEST(WindowBackEnd, AResizedWindowKeepsAWholeFactorCentredOnBlack) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1400x1000x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowClock clock(display.name(), "2024-03-05 17:45:37");
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  const std::string window = clockWindow(display.name());
  ASSERT_FALSE(window.empty());
  // No window manager here: the window takes the size and place it is given.
  ASSERT_TRUE(placeWindow(display.name(), window, 1400, 1000));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 60, 20),
      "");
}

namespace {
// A pixel of a line drawn green on black, shrunk: green alone, bright enough to see.
bool greenLine(std::uint32_t pixel) {
  return (pixel & 0xFF00FFu) == 0 && ((pixel >> 8) & 0xFFu) >= 0x30;
}

// Which of the lines a person looks for in the shrunken picture at (left, top), width x height,
// cannot be found: the rules across the whole width on rows 18 and 28, the strip's frame above
// and below it on rows 6 and 8, and its sides in columns 1 and 80 of row 7. A line across shows
// when every column of it has a green pixel in the line's row of cells; a side, when some column
// of its cell is green all the way down the middle of its row. Empty when all show.
std::string lostLines(const Screenshot& shot, int left, int top, int width, int height) {
  const auto at = [&](int x, int y) {
    return shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
  };
  // The screen rows and columns that a row or a column of cells covers, whole or in part.
  const auto rowsOf = [&](int row) {
    return std::pair{top + (row - 1) * 16 * height / 480, top + (row * 16 * height + 479) / 480};
  };
  const auto columnsOf = [&](int column) {
    return std::pair{left + (column - 1) * 8 * width / 640,
                     left + (column * 8 * width + 639) / 640};
  };
  std::string lost;
  struct Across {
    const char* name;
    int row;
    int firstColumn, lastColumn;
  };
  for (const Across& line :
       {Across{"rule of row 18", 18, 1, 80}, Across{"rule of row 28", 28, 1, 80},
        Across{"frame above the strip", 6, 2, 79}, Across{"frame below the strip", 8, 2, 79}}) {
    const auto [firstRow, endRow] = rowsOf(line.row);
    for (int x = columnsOf(line.firstColumn).first; x < columnsOf(line.lastColumn).second; ++x) {
      bool seen = false;
      for (int y = firstRow; y < endRow && !seen; ++y) {
        seen = greenLine(at(x, y));
      }
      if (!seen) {
        lost += std::string(line.name) + " at x=" + std::to_string(x) + "; ";
        break;
      }
    }
  }
  const auto [stripTop, stripEnd] = rowsOf(7);
  for (const int column : {1, 80}) {
    const auto [firstX, endX] = columnsOf(column);
    bool seen = false;
    for (int x = firstX; x < endX && !seen; ++x) {
      seen = true;
      // The screen rows wholly within the strip's row of cells.
      for (int y = stripTop + 1; y < stripEnd - 1; ++y) {
        seen = seen && greenLine(at(x, y));
      }
    }
    if (!seen) {
      lost += "side of the strip in column " + std::to_string(column) + "; ";
    }
  }
  return lost;
}
}  // namespace

// Smaller than the picture, the window shrinks it smoothly, each of its pixels the average of
// what it covers, and so loses no line: the one-pixel rules and the strip's frame show at every
// size, the sizes among them where taking the nearest pixel lost them.
TEST(WindowBackEnd, AWindowSmallerThanThePictureLosesNoLine) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("800x600x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowClock clock(display.name(), "2024-03-05 17:45:37");
  const std::string window = clockWindow(display.name());
  ASSERT_FALSE(window.empty());
  struct Case {
    int windowWidth, windowHeight;
    // Where the picture goes: as large as fits with its shape kept, centred.
    int left, top, width, height;
  };
  const std::vector<Case> cases = {
      {320, 240, 0, 0, 320, 240}, {460, 345, 0, 0, 460, 345}, {382, 286, 0, 0, 381, 285},
      {304, 228, 0, 0, 304, 228}, {161, 120, 0, 0, 160, 120}, {500, 300, 50, 0, 400, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
    ASSERT_TRUE(placeWindow(display.name(), window, c.windowWidth, c.windowHeight));
    std::string lost = "no screenshot";
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    do {
      if (const std::optional<Screenshot> shot = takeScreenshot(display.name())) {
        lost = lostLines(*shot, c.left, c.top, c.width, c.height);
      }
    } while (!lost.empty() && Clock::now() < deadline);
    EXPECT_EQ(lost, "");
  }
}

// --fullscreen: the window covers the screen from the start, the picture at a whole factor. F11
// gives it the size it opens at in a window (the window manager knows only the display's), and
// there and back again it comes back to the same place.
TEST(WindowBackEnd, FullscreenOptionStartsCoveringTheScreen) {
  if (const std::string why = whyNoWindowManagerTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const ManagedDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowRun run;
  run.arguments = {"--window", "--mute", "--fullscreen"};
  WindowClock clock(display.name(), "2024-03-05 17:45:37", run);
  EXPECT_TRUE(waitForWindowSize(display.name(), "1600x1000"));
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 160, 20),
      "");

  ASSERT_TRUE(sendKey(display.name(), "F11"));
  const std::string windowed = settledWindowPlace(display.name());
  EXPECT_EQ(windowed.rfind("640x480+", 0), 0u) << windowed;
  ASSERT_TRUE(sendKey(display.name(), "F11"));
  EXPECT_EQ(settledWindowPlace(display.name(), "1600x1000+0+0"), "1600x1000+0+0");
  ASSERT_TRUE(sendKey(display.name(), "F11"));
  EXPECT_EQ(settledWindowPlace(display.name(), windowed), windowed) << "the second time";
}

// The window is called "blockclock" and carries the clock's icon, 128 pixels square, for the
// window manager's title bar and task list.
TEST(WindowBackEnd, CarriesItsTitleAndIcon) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  if (!programInstalled("xprop")) {
    GTEST_SKIP() << "xprop is not installed";
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowClock clock(display.name(), "2024-03-05 17:45:37");
  const std::string window = clockWindow(display.name());  // found by its title
  ASSERT_FALSE(window.empty());
  const ProgramRun icon = runProgram(
      {"env", "DISPLAY=" + display.name(), "xprop", "-id", window, "-notype", "_NET_WM_ICON"});
  EXPECT_EQ(icon.out.rfind("_NET_WM_ICON = \tIcon (128 x 128):\n", 0), 0u)
      << icon.out.substr(0, 80);
}

namespace {
// An X server stopped (SIGSTOP) for as long as it lives, and going on again with its end, so
// that it can end with the display.
class StoppedServer {
 public:
  explicit StoppedServer(pid_t server) : server_(server) { kill(server_, SIGSTOP); }
  ~StoppedServer() { kill(server_, SIGCONT); }
  StoppedServer(const StoppedServer&) = delete;
  StoppedServer& operator=(const StoppedServer&) = delete;

 private:
  pid_t server_;
};
}  // namespace

// An X server that stopped answering holds the window's thread in an X call for good: the next
// update waits for the server's reply, and a server stopped before the clock began holds the
// start of its video. The window has no terminal to give back: an ending signal ends the clock
// all the same, with the signal's status.
TEST(WindowBackEnd, AnEndingSignalEndsItWhileTheXServerIsStopped) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  struct Case {
    const char* label;
    int signal;
    bool stoppedBeforeTheStart;
    int status;
  };
  const std::vector<Case> cases = {
      {"SIGTERM while it draws", SIGTERM, false, 143},
      {"SIGINT while it draws", SIGINT, false, 130},
      {"SIGHUP while it draws", SIGHUP, false, 129},
      {"SIGTERM while its video starts", SIGTERM, true, 143},
  };
  // All at once, each on a display of its own.
  struct Run {
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<WindowClock> clock;
    std::unique_ptr<StoppedServer> stopped;
  };
  std::vector<Run> runs(cases.size());
  const CellInk hourCell = {"hour 5, top left block", 10, 10, {0x55FFFF}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    Run& run = runs[i];
    run.display = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE(run.display->name().empty()) << "Xvfb did not start";
    if (cases[i].stoppedBeforeTheStart) {
      run.stopped = std::make_unique<StoppedServer>(run.display->pid());
    }
    run.clock = std::make_unique<WindowClock>(run.display->name(), "@2024-03-05 17:45:30");
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    Run& run = runs[i];
    if (!run.stopped) {
      const std::optional<Screenshot> shot = waitForInk(run.display->name(), hourCell);
      ASSERT_TRUE(shot && shot->inkOfCell(hourCell.row, hourCell.column) == hourCell.ink)
          << "the window did not show the face";
      run.stopped = std::make_unique<StoppedServer>(run.display->pid());
    }
  }
  // Long enough for the next second's update to be waiting on its server.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(kill(runs[i].clock->pid(), cases[i].signal), 0) << cases[i].label;
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(runs[i].clock->waitForEnd(std::chrono::seconds(5)), cases[i].status);
  }
}

// The face's options in the window: the 24-hour layout in the colour asked for, the zone's time
// with its name, and the date in the words of LC_TIME.
TEST(WindowBackEnd, ShowsTheFacesOptions) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // In German where tools/bootstrap made the locale: "Mittwoch 6 März 2024" is two cells shorter
  // than "Wednesday 6 March 2024", and only LC_TIME makes it so.
  const bool german = std::setlocale(LC_TIME, "de_DE.UTF-8") != nullptr;
  std::setlocale(LC_TIME, "C");
  const int dateStart = german ? 60 : 58;
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowRun run;
  run.arguments = {"--window", "--mute",     "--24-hour", "--date",
                   "--zone",   "Asia/Tokyo", "--colour",  "yellow"};
  run.environment = {{"LC_ALL", german ? "de_DE.UTF-8" : "C.UTF-8"}};
  // 17:45:30 in UTC is 02:45:30 of the next day, a Wednesday, in Tokyo.
  WindowClock clock(display.name(), "@2024-03-05 17:45:30", run);

  const std::uint32_t lightGreen = 0x55FF55, yellow = 0xFFFF55;
  const CellInk hourTens = {"hour 0, top left block", 10, 2, {yellow}};
  std::optional<Screenshot> shot = waitForInk(display.name(), hourTens);
  ASSERT_TRUE(shot) << "no screenshot";
  expectInk(*shot, {
                       hourTens,
                       {"hour 2, top left block", 10, 14, {yellow}},
                       {"first colon", 11, 26, {lightGreen}},
                       {"second colon", 15, 54, {lightGreen}},
                       {"the minutes' 4 at column 30", 10, 30, {yellow}},
                       {"no A or P", 20, 55, {}},
                       {"no M", 20, 68, {}},
                       {"A of Asia/Tokyo", 1, 17, {yellow}},
                       {"before the date", 1, dateStart - 1, {}},
                       {"the date's first letter", 1, dateStart, {lightGreen}},
                       {"the year's last digit", 1, 79, {lightGreen}},
                       {"column 80", 1, 80, {}},
                   });
}

// A count in the window: the stopwatch's seconds go on in its six digits, Space holds them and
// lets them go again.
TEST(WindowBackEnd, TheStopwatchHeldAndLetGoBySpace) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowRun run;
  run.arguments = {"--window", "--mute", "--stopwatch"};
  WindowClock clock(display.name(), "@2024-03-05 17:45:30", run);
  const std::uint32_t lightCyan = 0x55FFFF;
  // The seconds' ones: the middle of a 2 (as of 3 to 6, 8 and 9) is a bar across, where a 0 or
  // a 1 has none.
  const CellInk twoOrMore = {"middle of the seconds' ones", 13, 74, {lightCyan}};
  std::optional<Screenshot> shot = waitForInk(display.name(), twoOrMore);
  ASSERT_TRUE(shot) << "no screenshot";
  expectInk(*shot, {twoOrMore, {"the hours' 0, top left block", 10, 2, {lightCyan}}});
  // What the seconds' two digits show, cell by cell.
  const auto seconds = [](const Screenshot& picture) {
    std::vector<std::set<std::uint32_t>> cells;
    for (int row = 10; row <= 16; ++row) {
      for (int column = 58; column <= 79; ++column) {
        cells.push_back(picture.inkOfCell(row, column));
      }
    }
    return cells;
  };
  ASSERT_TRUE(sendKey(display.name(), "space"));
  // Held: however long the key takes to arrive, two looks more than a second apart then find the
  // same seconds, which a running count never shows.
  std::optional<Screenshot> held = takeScreenshot(display.name());
  bool stood = false;
  const Clock::time_point holdDeadline = Clock::now() + std::chrono::seconds(6);
  while (held && !stood && Clock::now() < holdDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    std::optional<Screenshot> later = takeScreenshot(display.name());
    stood = later && seconds(*held) == seconds(*later);
    held = std::move(later);
  }
  ASSERT_TRUE(stood) << "the seconds went on after Space";

  ASSERT_TRUE(sendKey(display.name(), "space"));
  bool wentOn = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
  while (!wentOn && Clock::now() < deadline) {
    const std::optional<Screenshot> later = takeScreenshot(display.name());
    wentOn = later && seconds(*later) != seconds(*held);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(wentOn) << "the seconds stood still after the second Space";
}

namespace {
// The big digits as a screenshot shows them, read from which cells hold ink, with the one ink of
// their lit cells: "00:00:03 55FFFF"; "dark" when none of their cells is lit and the colons are,
// "blank" when not even those.
std::string digitsLook(const Screenshot& shot) {
  Face lit;
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 80; ++column) {
      lit.colours += shot.inkOfCell(row, column).empty() ? '.' : '#';
    }
    lit.colours += '\n';
  }
  std::set<std::uint32_t> ink;
  for (const int left : {2, 14, 30, 42, 58, 70}) {
    for (int row = 10; row <= 16; ++row) {
      for (int column = left; column < left + 10; ++column) {
        const std::set<std::uint32_t> cellInk = shot.inkOfCell(row, column);
        ink.insert(cellInk.begin(), cellInk.end());
      }
    }
  }
  if (!ink.empty()) {
    std::string look = sixDigitsOf(lit) + " " + inkText(ink);
    return look.substr(0, look.size() - 1);
  }
  for (const auto& [row, column] : {std::pair{11, 26}, {15, 26}, {11, 54}, {15, 54}}) {
    if (shot.inkOfCell(row, column).empty()) {
      return "blank";
    }
  }
  return "dark";
}

// Takes screenshots until `enough` of the digits' looks, given each one, says so or `timeout`
// passes; whether it did.
template <typename Enough>
bool watchLooks(const std::string& display, Enough enough, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  do {
    if (const std::optional<Screenshot> shot = takeScreenshot(display);
        shot && enough(digitsLook(*shot))) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return false;
}
}  // namespace

// A timer in the window: held by Space, its digits are dark grey, and light cyan again when let
// go; run out, they show 00:00:00 and nothing by turns, until a key. The count runs on the boot
// clock, which the fake time leaves alone: the timer really runs its three seconds out.
TEST(WindowBackEnd, AHeldTimerIsDarkGreyAndARunOutOneFlashesUntilAKey) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowRun run;
  run.arguments = {"--window", "--mute", "--timer", "3s"};
  WindowClock clock(display.name(), "@2024-03-05 17:45:30", run);
  std::string last;
  const auto lookIs = [&](std::set<std::string> wanted) {
    return [&last, wanted](const std::string& look) {
      last = look;
      return wanted.count(look) > 0;
    };
  };
  ASSERT_TRUE(watchLooks(display.name(), lookIs({"00:00:03 55FFFF", "00:00:02 55FFFF"}),
                         std::chrono::seconds(10)))
      << last;
  ASSERT_TRUE(sendKey(display.name(), "space"));
  EXPECT_TRUE(watchLooks(display.name(),
                         lookIs({"00:00:03 555555", "00:00:02 555555", "00:00:01 555555"}),
                         std::chrono::seconds(3)))
      << "not dark grey when held: " << last;
  ASSERT_TRUE(sendKey(display.name(), "space"));
  EXPECT_TRUE(watchLooks(display.name(), lookIs({"00:00:02 55FFFF", "00:00:01 55FFFF"}),
                         std::chrono::seconds(3)))
      << "not light cyan again when let go: " << last;

  // Both halves of the flash, lit and dark, within `within`.
  const auto flashed = [&](std::chrono::milliseconds within) {
    bool lit = false;
    bool dark = false;
    watchLooks(
        display.name(),
        [&](const std::string& look) {
          last = look;
          lit = lit || look == "00:00:00 55FFFF";
          dark = dark || look == "dark";
          return lit && dark;
        },
        within);
    return lit && dark;
  };
  EXPECT_TRUE(flashed(std::chrono::seconds(8))) << "no flashing: " << last;
  EXPECT_TRUE(flashed(std::chrono::seconds(4))) << "the flashing stopped by itself: " << last;
  ASSERT_TRUE(sendKey(display.name(), "x"));
  EXPECT_TRUE(watchLooks(display.name(), lookIs({"00:00:00 55FFFF"}), std::chrono::seconds(3)))
      << last;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(flashed(std::chrono::seconds(2))) << "still flashing after a key: " << last;
  EXPECT_EQ(last, "00:00:00 55FFFF");
}
