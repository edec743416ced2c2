// The clock as an X screensaver's hack (--root): drawn into the window XSCREENSAVER_WINDOW names
// or into the root window, at that window's size and following it, walking across the black,
// holding neither the keyboard nor the pointer; a clear line for a bad window; and run by the
// real xscreensaver daemon, silent across the hour and gone when the daemon is done with it.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "tests/support/clock_command.h"
#include "tests/support/face.h"
#include "tests/support/processes.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_clock.h"
#include "tests/support/x_client.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

std::string hexadecimal(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lX", id);
  return text;
}

WindowRun onRoot(std::vector<std::pair<std::string, std::string>> environment = {}) {
  WindowRun run;
  run.arguments = {"--root"};
  run.environment = std::move(environment);
  return run;
}
}  // namespace

// A window of the test's own, as a daemon makes one, at 17:45 (the walk's minute 1065): at
// 1000x700 the picture once, at 240,120; made 1500x1050, twice, at 200,60. Meanwhile another
// client can grab the keyboard and the pointer; SIGTERM ends the clock at once.
TEST(Screensaver, DrawsIntoTheNamedWindowAndFollowsItsSize) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1600x1200x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XClient daemon(display.name());
  ASSERT_TRUE(daemon.connected());
  const unsigned long window = daemon.createWindow(0, 0, 1000, 700);
  ASSERT_NE(window, 0ul);
  WindowClock clock(display.name(), "2024-03-05 17:45:37",
                    onRoot({{"XSCREENSAVER_WINDOW", hexadecimal(window)}}));
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 1), 240, 120),
      "");
  EXPECT_TRUE(daemon.canGrabKeyboardAndPointer());

  ASSERT_TRUE(daemon.resizeWindow(window, 1500, 1050));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 200, 60),
      "");
  EXPECT_TRUE(daemon.canGrabKeyboardAndPointer());

  kill(clock.pid(), SIGTERM);
  EXPECT_EQ(clock.waitForEnd(2s), 128 + SIGTERM);
}

// With no window named the picture goes on the root window: 1920x1080, twice, at 480,0 at 17:45.
TEST(Screensaver, DrawsOnTheRootWindowWhenNoneIsNamed) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1920x1080x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowClock clock(display.name(), "2024-03-05 17:45:37", onRoot());
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  EXPECT_EQ(
      waitForPicture(display.name(), renderConsole(golden, vgaPalette, vgaGlyphs(), 2), 480, 0),
      "");
}

TEST(Screensaver, AWindowThatCannotBeDrawnIntoIsOneClearLine) {
  if (!programInstalled("Xvfb")) {
    GTEST_SKIP() << "Xvfb is not installed";
  }
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const auto notAnId = [](const std::string& quoted) {
    return "blockclock: XSCREENSAVER_WINDOW is not a window id: " + quoted +
           " (decimal, or hexadecimal after 0x)\n";
  };
  struct Case {
    const char* label;
    std::string variable;  // for env(1), after DISPLAY
    std::string err;
  };
  const std::vector<Case> cases = {
      {"letters", "XSCREENSAVER_WINDOW=abc", notAnId("'abc'")},
      {"a hexadecimal id gone wrong", "XSCREENSAVER_WINDOW=0x12g", notAnId("'0x12g'")},
      {"a sign", "XSCREENSAVER_WINDOW=-5", notAnId("'-5'")},
      {"a blank", "XSCREENSAVER_WINDOW= 42", notAnId("' 42'")},
      {"a control character", "XSCREENSAVER_WINDOW=42\x1b[2J", notAnId("'42\\e[2J'")},
      {"too large for an id", "XSCREENSAVER_WINDOW=4294967296", notAnId("'4294967296'")},
      {"no such window", "XSCREENSAVER_WINDOW=0x3FFFFF0",
       "blockclock: XSCREENSAVER_WINDOW names no window on the display: '0x3FFFFF0'\n"},
      {"no display",
       "DISPLAY=", "blockclock: cannot draw as a screensaver: no X display (DISPLAY is not set)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramRun run =
        runProgram({"env", "DISPLAY=" + display.name(), "ASAN_OPTIONS=" + sanitizerOptions(),
                    c.variable, BLOCKCLOCK_BINARY, "-root"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}
