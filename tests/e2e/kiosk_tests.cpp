// The window filling the screen where no window manager runs (a kiosk: xinit blockclock
// --fullscreen), on the first of two monitors, and holding off the screensaver only then: read
// back from screenshots of Xvfb and from the X server's own screensaver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "tests/support/face.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_clock.h"
#include "tests/support/x_client.h"

using namespace std::chrono_literals;

namespace {
struct KioskCase {
  const char* label;
  std::vector<std::string> arguments;
  const char* key;  // sent once the window is there; none when empty
};

const std::vector<KioskCase> kioskCases = {
    {"--fullscreen", {"--window", "--mute", "--fullscreen"}, ""},
    {"F11", {"--window", "--mute"}, "F11"},
};

// Waits for the clock's window, then takes the case's own way into full screen: none for
// --fullscreen, the key for F11.
testing::AssertionResult windowShownAndKeySent(const std::string& display, const KioskCase& c) {
  if (clockWindow(display).empty()) {
    return testing::AssertionFailure() << "no clock window";
  }
  if (*c.key != '\0' && !sendKey(display, c.key)) {
    return testing::AssertionFailure() << "could not send " << c.key;
  }
  return testing::AssertionSuccess();
}

// Whether the X server's own screensaver comes on within five seconds.
bool screenSaverComesOn(XClient& server) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!server.screenSaverOn() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  return server.screenSaverOn();
}
}  // namespace

// With no window manager nobody carries out a request for fullscreen: the window covers the
// 1920x1080 screen all the same, with the picture twice over, centred at 320,60, pixel for
// pixel. F11 gives the window back as it opened: 1280x960, centred.
TEST(Kiosk, FullscreenAndF11FillTheScreenWithoutAWindowManager) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  const Picture twice = renderConsole(golden, vgaPalette, vgaGlyphs(), 2);
  for (const KioskCase& c : kioskCases) {
    SCOPED_TRACE(c.label);
    const VirtualDisplay display("1920x1080x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    WindowRun run;
    run.arguments = c.arguments;
    WindowClock clock(display.name(), "2024-03-05 17:45:37", run);
    ASSERT_TRUE(windowShownAndKeySent(display.name(), c));
    EXPECT_TRUE(waitForWindowSize(display.name(), "1920x1080+0+0"));
    EXPECT_EQ(waitForPicture(display.name(), twice, 320, 60), "");

    ASSERT_TRUE(sendKey(display.name(), "F11"));
    EXPECT_TRUE(waitForWindowSize(display.name(), "1280x960+320+60"));
    EXPECT_EQ(waitForPicture(display.name(), twice, 320, 60), "");
  }
}

// Six of the window's own keys in a row with no pause, F11 and Alt+Enter mixed: each counts, so
// the window ends where it began, at its size; one more F11 makes it fill the screen.
TEST(Kiosk, AFastRunOfF11AndAltEnterEndsWhereItBegan) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("800x600x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowClock clock(display.name(), "2024-03-05 17:45:37");
  ASSERT_FALSE(clockWindow(display.name()).empty());
  ASSERT_EQ(settledWindowPlace(display.name(), "640x480+80+60"), "640x480+80+60");

  ASSERT_TRUE(sendKeysWithoutPause(
      display.name(), {"F11", "alt+Return", "F11", "alt+Return", "F11", "alt+Return"}));
  EXPECT_EQ(settledWindowPlace(display.name(), "640x480+80+60"), "640x480+80+60");
  ASSERT_TRUE(sendKey(display.name(), "F11"));
  EXPECT_EQ(settledWindowPlace(display.name(), "800x600+0+0"), "800x600+0+0");
}

// Two screens joined by Xinerama, the first 1280x1024 and the second larger: the window fills
// the first, the monitor it is on, not the whole 1920x1080 of the root window, with the picture
// twice over at 0,32 and black on the rest.
TEST(Kiosk, FullscreenFillsTheFirstOfTwoMonitors) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const TextConsole golden = consoleOfFace(goldenFace("174537"));
  const Picture twice = renderConsole(golden, vgaPalette, vgaGlyphs(), 2);
  for (const KioskCase& c : kioskCases) {
    SCOPED_TRACE(c.label);
    const VirtualDisplay display("1280x1024x24", {"-screen", "1", "1920x1080x24", "+xinerama"});
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    WindowRun run;
    run.arguments = c.arguments;
    WindowClock clock(display.name(), "2024-03-05 17:45:37", run);
    ASSERT_TRUE(windowShownAndKeySent(display.name(), c));
    EXPECT_TRUE(waitForWindowSize(display.name(), "1280x1024+0+0"));
    EXPECT_EQ(waitForPicture(display.name(), twice, 0, 32), "");
  }
}

// The X server's own screensaver, set to come on after a second without input: a window lets it
// come on as usual; full screen, the clock holds it off; back in its window, it lets it come on
// again. (F11 is input, which turns the screensaver off each time.)
TEST(Kiosk, TheScreensaverWaitsOnlyWhileTheWindowFillsTheScreen) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XClient server(display.name());
  ASSERT_TRUE(server.connected());
  server.setScreenSaverTimeout(1);
  WindowClock clock(display.name(), "@2024-03-05 17:45:37");
  ASSERT_FALSE(clockWindow(display.name()).empty());

  EXPECT_TRUE(screenSaverComesOn(server)) << "in a window";
  ASSERT_TRUE(sendKey(display.name(), "F11"));
  ASSERT_TRUE(waitForWindowSize(display.name(), "1280x1024+0+0"));
  // Twice the screensaver's time without input.
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(server.screenSaverOn()) << "full screen";
  ASSERT_TRUE(sendKey(display.name(), "F11"));
  EXPECT_TRUE(screenSaverComesOn(server)) << "back in a window";
}

// A clock that is the screen saver (--saver), started by xss-lock, say, when the screensaver came
// on, leaves it on though it fills the screen: holding it off would end it.
TEST(Kiosk, AScreenSaverFillingTheScreenLeavesTheScreensaverOn) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XClient server(display.name());
  ASSERT_TRUE(server.connected());
  server.setScreenSaverTimeout(1);
  WindowRun run;
  run.arguments = {"--window", "--fullscreen", "--saver"};
  WindowClock clock(display.name(), "@2024-03-05 17:45:37", run);
  ASSERT_TRUE(waitForWindowSize(display.name(), "1280x1024+0+0"));
  EXPECT_TRUE(screenSaverComesOn(server));
}

// The same screen saver ends on any key with status 0: the window's own keys among them (F11 and
// Alt+Enter end it rather than take it out of full screen), and Shift, Ctrl or Alt pressed alone,
// the usual way to wake a screen. A click ends it too, and a pointer moved by a hand, but not a
// jitter of a few pixels.
TEST(Kiosk, AScreenSaverEndsOnAnyKeyAClickOrAHandOnTheMouse) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const std::string key :
       {"x", "F11", "alt+Return", "Shift_L", "Control_R", "Alt_L", "click", "pointer"}) {
    SCOPED_TRACE(key);
    const VirtualDisplay display("1280x1024x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    WindowRun run;
    run.arguments = {"--window", "--fullscreen", "--saver"};
    WindowClock clock(display.name(), "@2024-03-05 17:45:37", run);
    ASSERT_TRUE(waitForWindowSize(display.name(), "1280x1024+0+0"));
    if (key != "click" && key != "pointer") {
      ASSERT_TRUE(sendKey(display.name(), key));
      EXPECT_EQ(clock.waitForEnd(3s), std::optional<int>(0));
      continue;
    }
    if (key == "pointer") {
      for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(movePointerBy(display.name(), step % 2 == 0 ? 3 : -3, 2));
      }
      EXPECT_EQ(clock.waitForEnd(1500ms), std::nullopt) << "a jitter ended it";
    }
    // A click or a move in the first moments after the window is placed may go unseen; a hand
    // goes on.
    std::optional<int> status;
    for (int step = 0; step < 10 && !status; ++step) {
      ASSERT_TRUE(key == "click" ? clickAt(display.name(), 640, 512)
                                 : movePointerBy(display.name(), 40, 0));
      status = clock.waitForEnd(300ms);
    }
    EXPECT_EQ(status, std::optional<int>(0));
  }
}

// Full screen fills at least 85% of the screen's limiting side: a whole factor where it does so
// (800x480 once, 1920x1080 and 2560x1440 at two and three times), and elsewhere all of it, the
// picture's shape kept and centred. Read back from the rules on screenshots.
TEST(Kiosk, FullScreenFillsTheScreensPeopleHave) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  struct Case {
    int width, height;
    double left, top, pictureWidth;
  };
  const std::vector<Case> cases = {
      {1366, 768, 171, 0, 1024},  {1600, 900, 200, 0, 1200}, {1280, 800, 107, 0, 1066},
      {1024, 600, 112, 0, 800},   {800, 480, 80, 0, 640},    {1920, 1080, 320, 60, 1280},
      {2560, 1440, 320, 0, 1920},
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    const VirtualDisplay display(size + "x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    WindowRun run;
    run.arguments = {"--window", "--mute", "--fullscreen"};
    WindowClock clock(display.name(), "2024-03-05 17:45:37", run);
    ASSERT_TRUE(waitForWindowSize(display.name(), size + "+0+0"));
    const std::optional<PictureBox> box = waitForPictureWidth(display.name(), c.pictureWidth);
    ASSERT_TRUE(box) << "no rules on the screen";
    EXPECT_NEAR(box->width, c.pictureWidth, 1.0);
    EXPECT_NEAR(box->height, c.pictureWidth * 3 / 4, 1.5);
    EXPECT_NEAR(box->left, c.left, 1.0);
    EXPECT_NEAR(box->top, c.top, 1.5);
  }
}

// At a scale that is not whole (1366x768: 1.6 times) every line across keeps one weight: the
// frame's lines above and below the bar's strip and the two rules give the same green light,
// summed down the rows they light, in every column looked at, 1.6 times a line's own; taking
// the nearest pixel would make some one pixel high and others two.
TEST(Kiosk, ThinLinesKeepOneWeightAtAScaleThatIsNotWhole) {
  if (const std::string why = whyNoWindowTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const VirtualDisplay display("1366x768x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowRun run;
  run.arguments = {"--window", "--mute", "--fullscreen"};
  WindowClock clock(display.name(), "2024-03-05 17:45:37", run);
  ASSERT_TRUE(waitForWindowSize(display.name(), "1366x768+0+0"));
  ASSERT_TRUE(waitForPictureWidth(display.name(), 1024));
  const std::optional<Screenshot> shot = takeScreenshot(display.name());
  ASSERT_TRUE(shot);
  // The lines across of rows 6, 8, 18 and 28 lie in the 8th row of their cells' 16.
  const double expected = 1.6 * lightOf(0xAA);
  for (const int row : {6, 8, 18, 28}) {
    const int lineY = static_cast<int>(((row - 1) * 16 + 7.5) * 1.6);
    for (const int column : {10, 33, 57, 70}) {
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      const int x = 171 + static_cast<int>(((column - 1) * 8 + 4) * 1.6);
      EXPECT_NEAR(lineAcross(*shot, x, lineY, 4).ink, expected, 0.03 * expected);
    }
  }
}
