#pragma once

// An X server of our own for the window tests, read back through screenshots and driven by
// xdotool.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// An X server of our own on a display number it picks itself (-displayfd), so that tests run
// side by side never meet; it ends with the object.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

 private:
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

// Sends a key by xdotool's names ("Escape", "n") to the window named "blockclock".
bool sendKey(const std::string& display, const std::string& key);
