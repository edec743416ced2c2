#pragma once

// An X server of our own for the window tests, read back through screenshots and driven by
// xdotool.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "picture/console_picture.h"
#include "tests/support/desktop_lock.h"

// An X server of our own on a display number it picks itself (-displayfd), so that tests run
// side by side never meet; it ends with the object.
class VirtualDisplay {
 public:
  // `screen` as Xvfb takes it: width x height x depth; `more` are further arguments for Xvfb
  // (more screens, extensions).
  explicit VirtualDisplay(const std::string& screen = "640x480x24",
                          const std::vector<std::string>& more = {});
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

 private:
  DesktopLock lock_;  // taken before the server starts, let go after it has ended
  pid_t pid_ = -1;
  std::string name_;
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
std::optional<Screenshot> parsePpm(const std::string& data);

// The whole display as ImageMagick's import sees it; nothing when that fails.
std::optional<Screenshot> takeScreenshot(const std::string& display);

// For a child just forked to run an X client: its standard input and output on /dev/null, and
// the display named for it.
void quietChildOnDisplay(const std::string& display);

// A window manager on the display (openbox), as a desktop has: it carries out a request for
// fullscreen. It ends with the object.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

// The id of the window named "blockclock", once it is there (within a few seconds); empty if it
// never came.
std::string clockWindow(const std::string& display);

// Sends a key by xdotool's names ("Escape", "n") to the window named "blockclock".
bool sendKey(const std::string& display, const std::string& key);

// Sends keys by xdotool's names one right after another, with no pause between them, to the
// window named "blockclock".
bool sendKeysWithoutPause(const std::string& display, const std::vector<std::string>& keys);

// Moves the pointer to (x, y) on the screen and clicks its first button there, as a hand would.
bool clickAt(const std::string& display, int x, int y);

// Moves the pointer to (x, y) on the screen, or by (x, y) from where it is.
bool movePointer(const std::string& display, int x, int y);
bool movePointerBy(const std::string& display, int x, int y);

// Where the pointer stands on the screen, "X,Y"; empty when that cannot be read.
std::string pointerPlace(const std::string& display);

// Sends the window named "blockclock" what a window manager sends when its close button is
// pressed.
bool sendCloseRequest(const std::string& display);

// Where the inside of the window named "blockclock" (without a window manager's frame) stands on
// the screen and its size, "WIDTHxHEIGHT+X+Y", once that has stayed the same for a second, and is
// `expected` when that is given (within thirty); what it was last, or empty when the window is not
// there.
std::string settledWindowPlace(const std::string& display, const std::string& expected = "");

// What the window manager and the X server say of the window named "blockclock" (its id, the
// window with the focus, its states), to show beside a failure.
std::string windowManagerView(const std::string& display);

// Waits a few seconds for the window named "blockclock" to take a size, "WIDTHxHEIGHT", or a
// size and a place on the screen, "WIDTHxHEIGHT+X+Y".
bool waitForWindowSize(const std::string& display, const std::string& size);

// Where the screenshot differs from the picture placed at (left, top) with black all around it:
// how many pixels and the first of them; empty when it shows exactly that.
std::string pictureDifferences(const Screenshot& shot, const Picture& picture, int left, int top);

// The light of a channel's 8-bit level, as sRGB has it, from 0 to 1.
double lightOf(std::uint32_t level);

// A green line across, as the screenshot shows it in column `x` within `reach` rows of
// `nearY`: its ink (the green light summed down the rows it lights) and the row of its middle,
// weighted by that light.
struct LineInk {
  double ink = 0;
  double middle = 0;
};
LineInk lineAcross(const Screenshot& shot, int x, int nearY, int reach);

// Where the picture of a whole face lies on a screenshot, at whatever scale, read from its
// rules: the first and the last column the rule of row 18 lights (it spans the picture's whole
// width), and the rules of rows 18 and 28, whose lines lie 160 of the picture's rows apart.
struct PictureBox {
  double left = 0, top = 0, width = 0, height = 0;
};
// It is looked for down `column`, the screen's middle one unless given.
std::optional<PictureBox> pictureBox(const Screenshot& shot, int column = -1);

// Takes screenshots until the picture of the face shows `width` wide (or a few seconds pass);
// where it showed last.
std::optional<PictureBox> waitForPictureWidth(const std::string& display, double width,
                                              int column = -1);

// Takes screenshots until one shows the picture so (or a few seconds pass); what differed last.
std::string waitForPicture(const std::string& display, const Picture& picture, int left, int top);
