// The window on Wayland, in a weston of the test's own with no X server named to the clock: the
// face pixel for pixel, the close button's question, F11 and Alt+Enter, --fullscreen, the pointer
// hidden while it fills the screen and an output of twice the pixels, all read back from
// screenshots of weston's output. weston 10 offers no idle inhibitor: the screensaver's hold
// while the clock fills the screen is read from sway, headless, whose IPC tells of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "picture/console_picture.h"
#include "picture/vga_glyphs.h"
#include "tests/support/face.h"
#include "tests/support/headless_sway.h"
#include "tests/support/nested_weston.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_clock.h"

using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;

WindowRun onWeston(const NestedWeston& weston, std::vector<std::string> arguments) {
  WindowRun run;
  run.arguments = std::move(arguments);
  run.wrapper = weston.clientWrapper();
  run.environment = weston.clientEnvironment();
  return run;
}

// Takes screenshots until the picture shows somewhere (or `timeout` passes): its top left corner.
// weston draws on an X server of its own and starts slowly on a busy machine: the wait is long.
std::optional<std::pair<int, int>> waitForPictureAnywhere(const std::string& display,
                                                          const Picture& picture,
                                                          std::chrono::milliseconds timeout = 40s) {
  const Clock::time_point deadline = Clock::now() + timeout;
  do {
    if (const std::optional<Screenshot> shot = takeScreenshot(display)) {
      if (auto found = findPicture(*shot, picture)) {
        return found;
      }
    }
    std::this_thread::sleep_for(100ms);
  } while (Clock::now() < deadline);
  return std::nullopt;
}

// The ink of a cell of the picture whose top left corner is at `corner` on the screenshot.
std::set<std::uint32_t> inkOfCellAt(const Screenshot& shot, std::pair<int, int> corner, int row,
                                    int column) {
  Screenshot cell;
  cell.width = 8;
  cell.height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      cell.pixels.push_back(
          shot.pixels[static_cast<std::size_t>((corner.second + (row - 1) * 16 + y) * shot.width +
                                               corner.first + (column - 1) * 8 + x)]);
    }
  }
  return cell.inkOfCell(1, 1);
}

const TextConsole& goldenConsole() {
  static const TextConsole golden = consoleOfFace(goldenFace("174537"));
  return golden;
}
}  // namespace

// The face in its window, pixel for pixel; the close button (the decoration SDL draws) asks the
// question, and pressed again it answers Yes: the clock ends with status 0.
TEST(WaylandWindow, ShowsTheFaceAndTheCloseButtonAsks) {
  if (const std::string why = whyNoWaylandTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const NestedWeston weston(1280, 1024, 1);
  ASSERT_TRUE(weston.ready()) << "weston did not start";
  WindowClock clock(weston.host(), "2024-03-05 17:45:37", onWeston(weston, {"--window", "--mute"}));
  const std::optional<std::pair<int, int>> corner = waitForPictureAnywhere(
      weston.host(), renderConsole(goldenConsole(), vgaPalette, vgaGlyphs(), 1));
  ASSERT_TRUE(corner) << "the face is not on weston's output";

  // The close button is the last of the title bar's, right above the picture's right end.
  const auto [left, top] = *corner;
  ASSERT_TRUE(weston.click(left + 640 - 12, top - 12));
  bool asked = false;
  const Clock::time_point deadline = Clock::now() + 10s;
  while (!asked && Clock::now() < deadline) {
    const std::optional<Screenshot> shot = takeScreenshot(weston.host());
    asked = shot && inkOfCellAt(*shot, *corner, 19, 2) == std::set<std::uint32_t>{0xFFFFFF};
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(asked) << "no \"Are you sure?\" after the close button";
  ASSERT_TRUE(weston.click(left + 640 - 12, top - 12));
  EXPECT_EQ(clock.waitForEnd(8s), 0);
}

// F11 makes the window fill the output, the picture at a whole factor there and centred, pixel
// for pixel, with black all round it and no pointer over it; Alt+Enter gives the window back.
// --fullscreen starts so. On an output of twice the pixels (weston --scale=2) the picture is
// drawn in the real pixels, twice as large, not one of half the size enlarged.
TEST(WaylandWindow, FullScreenAndTheRealPixelsOfAScaledOutput) {
  if (const std::string why = whyNoWaylandTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  struct Case {
    const char* label;
    int width, height, scale;
    std::vector<std::string> arguments;
    int windowFactor;   // the picture's in the window; 0 when it starts full screen
    bool toFullScreen;  // and then F11, and Alt+Enter back
  };
  const std::vector<Case> cases = {
      {"F11 and Alt+Enter", 1280, 1024, 1, {"--window", "--mute"}, 1, true},
      {"a window at twice the pixels", 800, 600, 2, {"--window", "--mute"}, 2, false},
      {"--fullscreen at twice the pixels",
       640,
       512,
       2,
       {"--window", "--mute", "--fullscreen"},
       0,
       true},
  };
  // 1280x1024 real pixels hold the picture twice over, 32 rows of black above and below.
  const Picture twice = renderConsole(goldenConsole(), vgaPalette, vgaGlyphs(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const NestedWeston weston(c.width, c.height, c.scale);
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    WindowClock clock(weston.host(), "2024-03-05 17:45:37", onWeston(weston, c.arguments));
    const Picture inWindow =
        renderConsole(goldenConsole(), vgaPalette, vgaGlyphs(), std::max(c.windowFactor, 1));
    if (c.windowFactor != 0) {
      ASSERT_TRUE(waitForPictureAnywhere(weston.host(), inWindow))
          << "the face is not in the window";
    }
    if (!c.toFullScreen) {
      continue;
    }
    if (c.windowFactor != 0) {
      ASSERT_TRUE(weston.pressKey("F11"));
    }
    EXPECT_EQ(waitForPicture(weston.host(), twice, 0, 32), "");
    if (c.windowFactor != 0) {
      ASSERT_TRUE(weston.pressKey("alt+Return"));
      EXPECT_TRUE(waitForPictureAnywhere(weston.host(), inWindow))
          << "the window did not come back";
    }
  }
}

// weston's repaint debugging (Super+Shift+Space, then R) tints what each repaint drew. Once the
// clock runs, a second's repaint tints only the cells that changed (the time line, a bar cell,
// the seconds' digits), not the window: SDL marks the whole of its own surface as changed with
// every frame, and a single sub-surface's changes would be taken as the rectangle around them.
TEST(WaylandWindow, ASecondRedrawsOnlyTheCellsThatChanged) {
  if (const std::string why = whyNoWaylandTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // The picture at twice its size fills the output exactly.
  const NestedWeston weston(1280, 960, 1);
  ASSERT_TRUE(weston.ready()) << "weston did not start";
  WindowClock clock(weston.host(), "@2024-03-05 17:45:37",
                    onWeston(weston, {"--window", "--mute", "--fullscreen"}));
  const auto tintOf = [](const Screenshot& shot) {
    // The VGA palette's sixteen colours; anything else is weston's tint.
    static const std::set<std::uint32_t> palette = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    std::size_t tinted = 0;
    for (const std::uint32_t pixel : shot.pixels) {
      tinted += palette.count(pixel) == 0 ? 1 : 0;
    }
    return tinted;
  };
  // The "T" of "Time: " in the top left corner: the face is up.
  const Clock::time_point started = Clock::now() + 15s;
  std::optional<Screenshot> shot;
  do {
    std::this_thread::sleep_for(100ms);
    shot = takeScreenshot(weston.host());
  } while ((!shot || shot->inkOfCell(1, 3) != std::set<std::uint32_t>{0xFFFF55}) &&
           Clock::now() < started);
  ASSERT_TRUE(shot && shot->inkOfCell(1, 3) == std::set<std::uint32_t>{0xFFFF55})
      << "the face is not on weston's output";

  // Past the first full pictures of the start.
  std::this_thread::sleep_for(2s);
  // Turning it on tints the whole output once, and the seconds after tint what they drew. (Now
  // and then weston leaves that first tint in place; then it is turned off and on again.)
  const std::size_t whole = 1280 * 960;
  std::size_t tinted = whole;
  for (int attempt = 0; attempt < 3 && (tinted == 0 || tinted > whole / 20); ++attempt) {
    if (attempt > 0) {
      ASSERT_TRUE(weston.pressKey("super+shift+space"));
      ASSERT_TRUE(weston.pressKey("r"));
    }
    ASSERT_TRUE(weston.pressKey("super+shift+space"));
    ASSERT_TRUE(weston.pressKey("r"));
    const Clock::time_point deadline = Clock::now() + 5s;
    do {
      std::this_thread::sleep_for(200ms);
      if (const std::optional<Screenshot> later = takeScreenshot(weston.host())) {
        tinted = tintOf(*later);
      }
    } while ((tinted == 0 || tinted > whole / 20) && Clock::now() < deadline);
  }
  EXPECT_GT(tinted, 0U) << "weston tinted nothing: its repaint debugging did not come on";
  EXPECT_LE(tinted, whole / 20) << "a second's repaint drew " << tinted << " of the " << whole
                                << " pixels";
}

// Filling the output, the clock holds the screen's idle off (an idle inhibitor on its surface);
// given back as a window, it lets the idle come again. SDL 2.26 took its own inhibitor away only
// where it could have used D-Bus, so without a session bus the idle stayed held off for as long
// as the clock ran.
TEST(WaylandWindow, FullScreenHoldsTheIdleOffAndAWindowLetsItCome) {
  if (const std::string why = whyNoSwayTests(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  HeadlessSway sway;
  ASSERT_TRUE(sway.ready()) << "sway did not start";
  // Alt+Enter once the clock has filled the output a while (it may take seconds to start).
  sway.typeLater(10s, {"-M", "alt", "-k", "Return", "-m", "alt"});
  WindowRun run;
  run.arguments = {"--window", "--mute", "--fullscreen"};
  run.wrapper = sway.clientWrapper();
  run.environment = sway.clientEnvironment();
  // On the real time: nothing here reads the face, and libfaketime, in a process of another user
  // than the test's, fails where a faked process of the test's own left its semaphore under the
  // same process id.
  run.environment.emplace_back("LD_PRELOAD", "");
  WindowClock clock("", "2024-03-05 17:45:37", run);

  const auto waitForView = [&](bool fullscreen, std::chrono::seconds timeout) {
    std::optional<HeadlessSway::View> view;
    const Clock::time_point deadline = Clock::now() + timeout;
    do {
      std::this_thread::sleep_for(100ms);
      view = sway.clockView();
    } while ((!view || view->fullscreen != fullscreen) && Clock::now() < deadline);
    return view;
  };
  std::optional<HeadlessSway::View> view = waitForView(true, 15s);
  ASSERT_TRUE(view && view->fullscreen) << "the clock does not fill sway's output";
  EXPECT_TRUE(view->holdsIdleOff);

  view = waitForView(false, 20s);
  ASSERT_TRUE(view && !view->fullscreen) << "Alt+Enter did not give the window back";
  // The inhibitor goes with the next picture at the latest.
  const Clock::time_point deadline = Clock::now() + 3s;
  while (view && view->holdsIdleOff && Clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    view = sway.clockView();
  }
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->holdsIdleOff) << "the idle is still held off in a window";
}
